#include "ListaLinhas.h"

#include "Erro.h"

#include <QFile>
#include <QSaveFile>

namespace korva {

QList<QByteArray> CarregaLinhas(const QString &caminhoHost) {
    QFile arquivo(caminhoHost);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Erro(QString("Não foi possível abrir o arquivo %1.").arg(caminhoHost));
    const QByteArray conteudo = arquivo.readAll();
    QList<QByteArray> linhas;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < conteudo.size(); ++i) {
        const char c = conteudo[i];
        if (c != '\r' && c != '\n')
            continue;
        linhas.append(conteudo.mid(inicio, i - inicio));
        if (c == '\r' && i + 1 < conteudo.size() && conteudo[i + 1] == '\n')
            ++i;
        inicio = i + 1;
    }
    if (inicio < conteudo.size())
        linhas.append(conteudo.mid(inicio));
    return linhas;
}

void SalvaLinhas(const QString &caminhoHost, const QList<QByteArray> &linhas) {
    QSaveFile arquivo(caminhoHost);
    bool ok = arquivo.open(QIODevice::WriteOnly);
    for (const QByteArray &linha : linhas) {
        if (!ok)
            break;
        ok = arquivo.write(linha) == linha.size() && arquivo.write("\r\n", 2) == 2;
    }
    if (!ok || !arquivo.commit())
        throw Erro(QString("Não foi possível gravar o arquivo %1.").arg(caminhoHost));
}

} // namespace korva
