#pragma once

namespace korva {

// Owner of a POSIX file descriptor, closed when the owner goes; -1 holds none.
class Descritor {
public:
    explicit Descritor(int fd = -1) : numero(fd) {}
    ~Descritor();
    Descritor(Descritor &&outro) noexcept;
    Descritor &operator=(Descritor &&outro) noexcept;
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;

    int fd() const { return numero; }
    bool valido() const { return numero >= 0; }
    // Closes now and answers close()'s result (0 on success; -1 with errno set).
    int fecha();

private:
    int numero;
};

} // namespace korva
