#pragma once

#include "tests/support/PastaTemporaria.h"
#include "tests/support/PortaFechada.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korva::teste {

// A message as the test SMTP server stored it.
struct MensagemRecebida {
    QString remetente;         // envelope sender
    QStringList destinatarios; // envelope recipients
    bool tls = false;          // the session had switched to TLS
    QByteArray dados;          // the raw message
};

// The project's local SMTP server (scripts/servidor-smtp.py) on a free loopback port, run by
// Debian's Python for the lifetime of the object and stopped at its end. It requires AUTH
// LOGIN with Usuario and Senha; in the STARTTLS mode it accepts the login only over TLS, and
// KORVA_SMTP_CA names its certificate while it runs.
class ServidorSMTPTeste {
public:
    // Derruba: plain text, and the connection is dropped once the message data has arrived.
    // Trava: plain text, and the end of the message data is answered (and the message stored)
    // only after `atrasoTrava` seconds (kAtrasoTrava unless given), as a stalled server does;
    // with an hour, it never answers in the life of a test.
    enum class Modo { StartTls, Texto, Derruba, Trava };
    static constexpr int kAtrasoTrava = 6;
    static constexpr char Usuario[] = "teste@korva.example";
    static constexpr char Senha[] = "senha-de-teste";

    explicit ServidorSMTPTeste(Modo modo = Modo::StartTls, int atrasoTrava = kAtrasoTrava);
    ~ServidorSMTPTeste();

    int porta() const { return numeroPorta; }
    // "127.0.0.1:<porta>"
    QString endereco() const;
    // Every message received so far, in order of arrival.
    QList<MensagemRecebida> recebidas() const;

private:
    PastaTemporaria pasta;
    QProcess processo;
    int numeroPorta = 0;
    QByteArray caAnterior;
};

} // namespace korva::teste
