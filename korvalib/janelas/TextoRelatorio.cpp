/*
 * Builds the plain-text error reports from who met the error and what it was. Five origin lines,
 * some padded to fixed widths, are followed by the error lines, all joined with a single CR. The
 * date-and-time text comes from the default locale.
 */
#include "korvalib/janelas/TextoRelatorio.h"

#include <QLocale>
#include <QStringList>

namespace korvalib {

namespace {

// Sistema, Terminal and Formulário are padded (to 60, 58 and 50 characters); Usuário and Data/Hora
// are left as given.
QStringList LinhasOrigem(const OrigemErro &o) {
    return {
        QStringLiteral("Sistema: ") + Preenche(o.sistema, 60),
        QStringLiteral("Terminal: ") + Preenche(o.terminal, 58),
        QStringLiteral("Usuário: ") + o.usuario,
        QStringLiteral("Formulário: ") + Preenche(o.formulario, 50),
        QStringLiteral("Data/Hora: ") + o.dataHora,
    };
}

} // namespace

// With truncation off, "abc" at width 5 becomes "abc  ", and a 7-character text comes back
// unchanged.
QString Preenche(const QString &texto, int largura) {
    return texto.leftJustified(largura, ' ', false);
}

QString DataHoraRelatorio(const QDateTime &momento) {
    const QLocale local; // Brazilian in the library's windows (CarregaTraducoes)
    // The long time of the locale without its time-zone name.
    const QString formatoHora = local.timeFormat(QLocale::LongFormat).remove('t').trimmed();
    return local.toString(momento.date(), QLocale::ShortFormat) + ' ' +
           local.toString(momento.time(), formatoHora);
}

// "Erro ocorrido: " is its own element, so the CR join puts the error text on the next line.
QString TextoRelatorioErro(const OrigemErro &origem, const QString &erro) {
    return (LinhasOrigem(origem) << QStringLiteral("Erro ocorrido: ") << erro).join('\r');
}

QString TextoRelatorioReconciliacao(const OrigemErro &origem, const QString &mensagem,
                                    const QString &contexto) {
    QStringList linhas = LinhasOrigem(origem);
    // The empty string becomes a blank line, since the join puts a CR on each side of it.
    linhas << QString() << QStringLiteral("Erro ocorrido: ") + mensagem;
    if (!contexto.isEmpty())
        linhas << contexto;
    return linhas.join('\r');
}

} // namespace korvalib
