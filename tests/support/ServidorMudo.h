#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korva::teste {

// A listener on a free port of this machine that never accepts nor answers: the system
// completes the connection and the client waits for a reply that never comes.
class ServidorMudo {
public:
    ServidorMudo() {
        sockaddr_in endereco{};
        endereco.sin_family = AF_INET;
        endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t tamanho = sizeof endereco;
        descritor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (descritor >= 0 &&
            ::bind(descritor, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) == 0 &&
            ::listen(descritor, 8) == 0 &&
            ::getsockname(descritor, reinterpret_cast<sockaddr *>(&endereco), &tamanho) == 0)
            porta = ntohs(endereco.sin_port);
    }
    ~ServidorMudo() {
        if (descritor >= 0)
            ::close(descritor);
    }
    ServidorMudo(const ServidorMudo &) = delete;
    ServidorMudo &operator=(const ServidorMudo &) = delete;

    int descritor = -1;
    int porta = 0;
};

} // namespace korva::teste
