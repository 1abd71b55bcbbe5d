#pragma once

#include <atomic>
#include <thread>

// A TCP relay from a port of its own to the Firebird server's, that can drop the link in the
// middle of a conversation, as a server that stops would: once armed, it closes both sides
// after relaying a given number of bytes from the client.
class ProxyCortavel {
public:
    explicit ProxyCortavel(int portaServidor);
    ~ProxyCortavel();
    ProxyCortavel(const ProxyCortavel &) = delete;
    ProxyCortavel &operator=(const ProxyCortavel &) = delete;

    int porta() const { return portaPropria; }
    void arma(long bytesAteOCorte) { limite = bytesAteOCorte; }
    bool cortou() const { return cortado; }

private:
    void executa();

    int escuta = -1;
    int portaServidor;
    int portaPropria = 0;
    std::atomic<long> limite{-1};
    std::atomic<bool> cortado{false};
    std::atomic<bool> fim{false};
    std::thread linha;
};
