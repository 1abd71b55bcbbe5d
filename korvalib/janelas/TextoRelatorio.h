#pragma once

#include <QDateTime>
#include <QString>

namespace korvalib {

// Who met the error, as the application tells it.
struct OrigemErro {
    QString sistema;
    QString terminal;
    QString usuario;
    QString formulario;
    QString dataHora; // DataHoraRelatorio
};

// Blanks appended up to `largura` characters; a longer text stays whole.
QString Preenche(const QString &texto, int largura);

// The short date, a blank and the long time of the default locale (Brazilian: 13/12/2026
// 14:05:09).
QString DataHoraRelatorio(const QDateTime &momento);

// The error display's report: the five origin lines, "Erro ocorrido: " and the error text on
// the lines after it, all separated by a single CR (the error keeps its own line breaks).
QString TextoRelatorioErro(const OrigemErro &origem, const QString &erro);

// The reconcile dialog's report: the five origin lines, an empty line, "Erro ocorrido: " with
// the message on the same line, and the context on a line of its own when it is not empty.
QString TextoRelatorioReconciliacao(const OrigemErro &origem, const QString &mensagem,
                                    const QString &contexto);

} // namespace korvalib
