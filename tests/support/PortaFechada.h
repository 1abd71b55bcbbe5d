#pragma once

namespace korva::teste {

// A port of the loopback interface where nothing listens: one the system has just handed out
// and taken back, so no fixed number that another program may hold.
int PortaFechada();

// A port of the loopback interface that takes connections and never says a word, as a stalled
// server does: the system completes each connection in its queue, nobody ever reads or writes.
class PortaMuda {
public:
    PortaMuda();
    ~PortaMuda();
    PortaMuda(const PortaMuda &) = delete;
    PortaMuda &operator=(const PortaMuda &) = delete;
    int porta() const { return numero; }

private:
    int soquete = -1;
    int numero = 0;
};

} // namespace korva::teste
