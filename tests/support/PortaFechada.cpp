#include "tests/support/PortaFechada.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::teste {

int PortaFechada() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    bind(s, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco);
    getsockname(s, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
    close(s);
    return ntohs(endereco.sin_port);
}

} // namespace korva::teste
