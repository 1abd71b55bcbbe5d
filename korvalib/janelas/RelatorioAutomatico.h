#pragma once

#include "platform/smtp/ClienteSMTP.h"

#include <QString>
#include <QStringList>

namespace korvalib {

class TFrmMail;

// An error report e-mailed to the maker's support by the error windows.
struct RelatorioAutomatico {
    korva::ContaSMTP conta; // the sender's account; the caller's window's module state
    QString assunto;
    QString texto;            // the report text, lines separated by CR
    QStringList linhasFinais; // added after the report
};

// Fills a hidden composer in error-report mode (support mailbox as recipient, the second
// mailbox as blind copy) and runs its send action, with its checks and messages. Answers
// whether the e-mail went out; a failed field check answers false.
// The whole of it, kept reports included, waits on servers EsperaSMTP() seconds at most (and
// a couple more while a stalled exchange is cut), whatever they do; the caller's windows are
// served meanwhile, and closing the progress window gives the send up. A report that reached
// for the server and failed there (no server, login refused, time-out, given up) is kept in
// the outbox; after one that went out, the kept ones follow, oldest first, with the same
// account, to the library's own recipients, as long as they go out and time is left.
bool EnviaRelatorioAutomatico(TFrmMail &composer, const RelatorioAutomatico &relatorio);

// The notice of the error windows once the report went out.
QString AvisoRelatorioEnviado();

// A text whose lines are separated by CR, CR LF or LF, as a label or memo shows it.
QString TextoExibido(const QString &texto);

} // namespace korvalib
