#include "tests/support/PortaFechada.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::teste {

namespace {

// A socket bound to a free port of the loopback interface; answers the port.
int Vincula(int s) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
    getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
    return ntohs(endereco.sin_port);
}

} // namespace

int PortaFechada() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    const int porta = Vincula(s);
    close(s);
    return porta;
}

PortaMuda::PortaMuda() : soquete(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    numero = Vincula(soquete);
    listen(soquete, 16);
}

PortaMuda::~PortaMuda() {
    close(soquete);
}

} // namespace korva::teste
