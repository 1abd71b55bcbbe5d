#pragma once

#include "platform/smtp/MensagemEmail.h"

#include <QList>
#include <QString>

namespace korvalib {

// A report kept in the outbox: its file and the message it holds (without a sender).
struct RelatorioPendente {
    QString arquivo;
    korva::MensagemEmail mensagem;
};

// The outbox of the automatic error reports that could not be sent: one file per report
// (JSON: recipients, blind copies, subject, body lines, when it was kept; never a sender or a
// password), mode 0600, in a folder of mode 0700, each written whole through GravaArquivo.
// Bounded in number and bytes: keeping a report drops the oldest ones beyond the bounds (never
// the one just kept), logging each.
struct LimitesCaixaDeSaida {
    int relatorios = 50;
    qint64 bytes = 2 * 1024 * 1024;
};

class CaixaDeSaida {
public:
    using Limites = LimitesCaixaDeSaida;

    explicit CaixaDeSaida(const QString &pasta = PastaPadrao(), Limites limites = {});

    // $XDG_STATE_HOME/korva/caixa-de-saida ($HOME/.local/state when XDG_STATE_HOME is unset).
    static QString PastaPadrao();

    // Keeps a report. Raises korva::Erro when the folder or the file cannot be written.
    void guarda(const korva::MensagemEmail &mensagem);
    // The kept reports, oldest first; a file that cannot be read is skipped and logged.
    QList<RelatorioPendente> pendentes() const;
    // Removes a report once it went out.
    void remove(const RelatorioPendente &relatorio);

private:
    QStringList arquivos() const;
    void respeitaLimites(const QString &novo);

    QString pasta;
    Limites limites;
};

} // namespace korvalib
