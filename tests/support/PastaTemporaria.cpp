#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korva::teste {

PastaTemporaria::PastaTemporaria() : pasta(QDir::tempPath() + "/korva-XXXXXX") {}

QString PastaTemporaria::arquivo(const QString &nome) const {
    return pasta.filePath(nome);
}

QString PastaTemporaria::grava(const QString &nome, const QByteArray &conteudo) const {
    const QString caminhoArquivo = arquivo(nome);
    QDir().mkpath(QFileInfo(caminhoArquivo).absolutePath());
    QFile f(caminhoArquivo);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(conteudo);
    return caminhoArquivo;
}

QByteArray PastaTemporaria::le(const QString &nome) const {
    QFile f(arquivo(nome));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace korva::teste
