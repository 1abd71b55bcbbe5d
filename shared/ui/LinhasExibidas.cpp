#include "shared/ui/LinhasExibidas.h"

#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace korva {

namespace {

int LinhasQuebradas(const QString &linha, const QFont &fonte, int largura) {
    QTextLayout layout(linha, fonte);
    QTextOption opcao;
    opcao.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcao);
    int linhas = 0;
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine()) {
        l.setLineWidth(largura);
        ++linhas;
    }
    layout.endLayout();
    return qMax(linhas, 1);
}

QString LinhasComLF(const QString &texto) {
    return QString(texto).replace("\r\n", "\n").replace('\r', '\n');
}

} // namespace

int LinhasExibidas(const QString &texto, const QFont &fonte, int largura) {
    QStringList linhas = LinhasComLF(texto).split('\n');
    if (linhas.last().isEmpty())
        linhas.removeLast();
    int total = 0;
    for (const QString &linha : linhas)
        total += LinhasQuebradas(linha, fonte, largura);
    return total;
}

} // namespace korva
