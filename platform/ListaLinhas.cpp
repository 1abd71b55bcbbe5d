#include "platform/ListaLinhas.h"

#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"

#include <QFile>

#include <cerrno>

namespace korva {

QList<QByteArray> CarregaLinhas(const CaminhoLocal &caminho) {
    QFile arquivo(caminho.texto());
    errno = 0;
    if (!arquivo.open(QIODevice::ReadOnly))
        LevantaErroSistema(QStringLiteral("abrir o arquivo"), caminho.exibido(),
                           errno ? errno : EIO);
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

void SalvaLinhas(const CaminhoLocal &caminho, const QList<QByteArray> &linhas) {
    QByteArray conteudo;
    for (const QByteArray &linha : linhas)
        conteudo += linha + "\r\n";
    GravaArquivo(caminho, conteudo);
}

} // namespace korva
