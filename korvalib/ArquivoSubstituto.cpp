#include "ArquivoSubstituto.h"

#include "Erros.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace korvalib {

namespace {

const QString kGravar = QStringLiteral("gravar");

// The file that the rename must replace: the target itself, or the file its link points to.
QByteArray caminhoReal(const QString &caminhoHost) {
    if (caminhoHost.isEmpty())
        throw ErroArquivo(kGravar, caminhoHost, ENOENT);
    const QString real = QFileInfo(caminhoHost).canonicalFilePath();
    return QFile::encodeName(real.isEmpty() ? caminhoHost : real);
}

} // namespace

ArquivoSubstituto::ArquivoSubstituto(const QString &caminhoHost)
    : nome(caminhoHost), destino(caminhoReal(caminhoHost)), arquivo(destino) {
    if (!arquivo.criado())
        throw ErroArquivo(kGravar, nome, errno);
}

void ArquivoSubstituto::escreve(std::string_view dados) {
    if (!arquivo.grava(dados.data(), dados.size()))
        throw ErroArquivo(kGravar, nome, errno);
}

void ArquivoSubstituto::confirma() {
    struct stat atual {};
    if (::stat(destino.constData(), &atual) == 0 &&
        ::fchmod(arquivo.fd(), atual.st_mode & 07777) != 0)
        throw ErroArquivo(kGravar, nome, errno);
    if (!arquivo.confirma())
        throw ErroArquivo(kGravar, nome, errno);
}

} // namespace korvalib
