#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <curl/curl.h>

#include <functional>
#include <memory>

namespace korva {

// Why a transfer ended.
enum class FimTransferencia {
    Concluida, // libcurl answered; its code tells how it went
    Prazo,     // the deadline passed first
    Cancelada, // the caller gave up
};

struct ResultadoTransferencia {
    FimTransferencia fim = FimTransferencia::Concluida;
    CURLcode codigo = CURLE_OK; // libcurl's answer; meaningful when it answered
    QString detalhe;            // libcurl's error text, if any
    bool ok() const { return codigo == CURLE_OK && fim == FimTransferencia::Concluida; }
};

// One libcurl transfer run on a thread of its own, so that none of libcurl's waits (the
// connection, each reply of the server, the farewell when the handle is released) holds the
// calling thread: that thread serves the message pump of the application object meanwhile,
// reports what the transfer does, and ends the transfer when the deadline passes or the caller
// gives up, by shutting the transfer's sockets down, which ends every wait of libcurl at once.
// Whatever the peer does, executa() returns within the deadline and a couple of seconds.
class TransferenciaCurl {
public:
    // What the waiting thread hears, on its own thread.
    struct Observador {
        std::function<void(const QByteArray &comando)> comando; // each command's name, in order
        std::function<void(qint64 enviados)> progresso;         // bytes sent so far, each pass
        std::function<bool()> cancelado;                        // asked each pass
    };

    // Takes the handle, its options set, and what it points to (`recursos`, released after
    // the handle). The transfer puts its own socket, progress, debug and error-buffer options
    // on the handle: the caller sets none of those.
    TransferenciaCurl(CURL *curl, std::shared_ptr<void> recursos);
    ~TransferenciaCurl();
    TransferenciaCurl(const TransferenciaCurl &) = delete;
    TransferenciaCurl &operator=(const TransferenciaCurl &) = delete;

    // Runs the transfer; once only.
    ResultadoTransferencia executa(const Observador &observador, QDeadlineTimer prazo);

    struct Estado;

private:
    std::shared_ptr<Estado> estado;
    bool executada = false;
};

} // namespace korva
