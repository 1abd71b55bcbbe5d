#pragma once

#include "platform/Erro.h"
#include "platform/smtp/MensagemEmail.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>

namespace korva {

// A failed SMTP exchange: no connection, unknown host, refused login, rejected address,
// unreadable attachment, dropped connection. The message names the server and the reason;
// it never holds the password.
class ErroSMTP : public Erro {
public:
    ErroSMTP(const QString &mensagem, int codigoCurl);
    // libcurl's result code (CURLcode); 0 for failures found before connecting.
    int codigoCurl() const { return codigo; }

private:
    int codigo;
};

// Host and port of a server text: "host", "host:porta" or "[endereço IPv6]:porta"; without a
// port, 25.
struct EnderecoServidor {
    QString host;
    int porta = 25;
};
EnderecoServidor EnderecoDoServidor(const QString &servidor);

// The account the message is sent with: the one holder of an SMTP password in the program. The
// password goes to the server only, and is forgotten once the call that gave it ends.
struct ContaSMTP {
    QString servidor; // as EnderecoDoServidor reads it
    QString usuario;
    QString senha;

    // Whether a message can be attempted: server, user and password all given.
    bool Completa() const;
    // Overwrites the password's characters in memory, then empties it.
    void EsqueceSenha();
};

// Work events of a send: the expected size in bytes when the message starts to go out, the
// bytes sent so far, and the end (after success or failure); `etapa` names each step of the
// exchange as it begins (connection, secure channel, login, message, confirmation). All of
// them run on the calling thread; `cancelado` is asked there too, between passes of the
// message pump, and true gives the send up at once.
struct EventosEnvio {
    std::function<void(qint64 total)> inicio;
    std::function<void(qint64 enviados)> progresso;
    std::function<void()> fim;
    std::function<void(const QString &etapa)> etapa;
    std::function<bool()> cancelado;
};

// The longest wait of a send, in seconds: for the connection, for each reply of the server and
// without progress. The setting KORVA_SMTP_ESPERA (whole seconds) shortens it; 60 at most,
// which is also the default.
int EsperaSMTP();

// Sends the message with AUTH LOGIN, switching to TLS (STARTTLS) whenever the server offers it
// and going on in plain text when it does not. The server's certificate is verified against the
// system's authorities, or against the file named by KORVA_SMTP_CA when that is set. The
// exchange runs on a thread of its own while the calling thread passes the message pump of
// the application object every few milliseconds, so its windows paint and answer throughout.
// Gives up after EsperaSMTP() seconds (30 at most for the connection) without a connection, a
// reply or progress, when `prazo` expires and when the caller cancels: in every case the call
// returns within `prazo` and a couple of seconds, whatever the server does. The farewell to the
// server after the message went out waits a second at most. Raises ErroSMTP (code 28 for the
// deadline, 42 for a cancel).
void EnviaEmail(const ContaSMTP &conta, const MensagemEmail &mensagem,
                const EventosEnvio &eventos = {},
                QDeadlineTimer prazo = QDeadlineTimer(QDeadlineTimer::Forever));

} // namespace korva
