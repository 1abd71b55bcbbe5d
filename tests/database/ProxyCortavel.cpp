/*
 * Relays one TCP connection from a loopback port chosen by the system to the server's loopback
 * port, on a thread of its own. The constructor binds and listens, reads back the chosen port and
 * starts the thread running executa. The thread waits for one client, opens the server side, then
 * copies bytes each way until a side closes, the destructor sets fim or the client's count passes
 * the armed limit. The destructor sets fim, joins the thread and only then closes the listening
 * socket.
 */
#include "tests/database/ProxyCortavel.h"

#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Local(int porta) {
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    endereco.sin_port = htons(uint16_t(porta));
    return endereco;
}

// Loops because send may write fewer bytes than asked; MSG_NOSIGNAL makes a write to a closed peer
// return an error instead of raising SIGPIPE.
bool EnviaTudo(int destino, const char *dados, ssize_t tamanho) {
    while (tamanho > 0) {
        const ssize_t enviados = send(destino, dados, size_t(tamanho), MSG_NOSIGNAL);
        if (enviados <= 0)
            return false;
        dados += enviados;
        tamanho -= enviados;
    }
    return true;
}

} // namespace

ProxyCortavel::ProxyCortavel(int portaServidor) : portaServidor(portaServidor) {
    escuta = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco = Local(0);
    socklen_t tamanho = sizeof endereco;
    // bind was given port 0, so getsockname is what tells which free port the system chose.
    if (bind(escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco) != 0 ||
        listen(escuta, 1) != 0 ||
        getsockname(escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho) != 0)
        throw std::runtime_error("porta do relé");
    portaPropria = ntohs(endereco.sin_port);
    linha = std::thread([this] { executa(); });
}

ProxyCortavel::~ProxyCortavel() {
    fim = true;
    linha.join();
    close(escuta);
}

void ProxyCortavel::executa() {
    pollfd aceite{escuta, POLLIN, 0};
    // Polling in 50 ms slices instead of a blocking accept lets a destructor with no client end
    // the thread.
    while (!fim && poll(&aceite, 1, 50) <= 0) {
    }
    if (fim)
        return;
    // Only this one client is ever accepted; later connections to the port are not served.
    const int cliente = accept(escuta, nullptr, nullptr);
    const int servidor = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in destino = Local(portaServidor);
    if (connect(servidor, reinterpret_cast<const sockaddr *>(&destino), sizeof destino) != 0) {
        close(cliente);
        close(servidor);
        return;
    }
    long doCliente = 0;
    char buffer[65536];
    pollfd lados[2] = {{cliente, POLLIN, 0}, {servidor, POLLIN, 0}};
    while (!fim && !cortado) {
        if (poll(lados, 2, 50) < 0)
            break;
        bool fechou = false;
        for (int i = 0; i < 2 && !fechou; ++i) {
            // POLLHUP and POLLERR also lead to recv, which then returns 0 or -1 and ends the
            // relay.
            if (!(lados[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t lidos = recv(lados[i].fd, buffer, sizeof buffer, 0);
            if (lidos <= 0 || !EnviaTudo(lados[1 - i].fd, buffer, lidos)) {
                fechou = true;
                break;
            }
            // The chunk that passes the limit is still forwarded; while unarmed the short-circuit
            // skips the addition, so only bytes after arma count. Limit 40000, chunks 30000 and
            // 20000: both relayed, total 50000 cuts.
            if (i == 0 && limite >= 0 && (doCliente += lidos) > limite)
                cortado = true;
        }
        if (fechou)
            break;
    }
    // shutdown before close makes both peers see the link end.
    shutdown(cliente, SHUT_RDWR);
    shutdown(servidor, SHUT_RDWR);
    close(cliente);
    close(servidor);
}
