#pragma once

namespace korvalib {

// Owner of a POSIX file descriptor, closed when the owner goes.
class Descritor {
public:
    explicit Descritor(int fd) : numero(fd) {}
    ~Descritor();
    Descritor(Descritor &&outro) noexcept;
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;

    int fd() const { return numero; }
    bool valido() const { return numero >= 0; }
    // Closes now and answers close()'s result (0 on success; -1 with errno set).
    int fecha();

private:
    int numero;
};

} // namespace korvalib
