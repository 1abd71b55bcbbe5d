#pragma once

#include "Erro.h"
#include "MensagemEmail.h"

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

// The account the message is sent with. The password goes to the server only.
struct ContaSMTP {
    QString servidor; // as EnderecoDoServidor reads it
    QString usuario;
    QString senha;
};

// Work events of a send: the expected size in bytes when the message starts to go out, the
// bytes sent so far, and the end (after success or failure).
struct EventosEnvio {
    std::function<void(qint64 total)> inicio;
    std::function<void(qint64 enviados)> progresso;
    std::function<void()> fim;
};

// Sends the message with AUTH LOGIN, switching to TLS (STARTTLS) whenever the server offers it
// and going on in plain text when it does not. The server's certificate is verified against the
// system's authorities, or against the file named by KORVA_SMTP_CA when that is set. While the
// exchange runs, the message pump of the application object keeps the windows alive. Gives up
// after 30 s without a connection and after 60 s without progress. Raises ErroSMTP.
void EnviaEmail(const ContaSMTP &conta, const MensagemEmail &mensagem,
                const EventosEnvio &eventos = {});

} // namespace korva
