#include "ArquivoSubstituto.h"

#include "Erros.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalib {

namespace {

const QString kGravar = QStringLiteral("gravar");

// The file that the rename must replace: the target itself, or the file its link points to.
QByteArray caminhoReal(const QString &caminhoHost) {
    const QString real = QFileInfo(caminhoHost).canonicalFilePath();
    return QFile::encodeName(real.isEmpty() ? caminhoHost : real);
}

// Creates a new file beside `destino` under a fresh name (mode 0666 less the umask) and
// answers its descriptor, filling in the name.
int criaTemporario(const QByteArray &destino, QByteArray &nome) {
    const QFileInfo info(QFile::decodeName(destino));
    const QByteArray prefixo = QFile::encodeName(info.absolutePath() + "/." + info.fileName());
    for (;;) {
        nome = prefixo + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

} // namespace

ArquivoSubstituto::ArquivoSubstituto(const QString &caminhoHost)
    : nome(caminhoHost), destino(caminhoReal(caminhoHost)),
      arquivo(caminhoHost.isEmpty() ? -1 : criaTemporario(destino, temporario)) {
    if (caminhoHost.isEmpty())
        throw ErroArquivo(kGravar, nome, ENOENT);
    if (!arquivo.valido()) {
        const int erro = errno;
        temporario.clear();
        throw ErroArquivo(kGravar, nome, erro);
    }
}

ArquivoSubstituto::~ArquivoSubstituto() {
    arquivo.fecha();
    if (!temporario.isEmpty())
        ::unlink(temporario.constData());
}

void ArquivoSubstituto::escreve(std::string_view dados) {
    while (!dados.empty()) {
        const ssize_t gravados = ::write(arquivo.fd(), dados.data(), dados.size());
        if (gravados < 0) {
            if (errno == EINTR)
                continue;
            throw ErroArquivo(kGravar, nome, errno);
        }
        dados.remove_prefix(std::size_t(gravados));
    }
}

void ArquivoSubstituto::confirma() {
    struct stat atual {};
    if (::stat(destino.constData(), &atual) == 0 &&
        ::fchmod(arquivo.fd(), atual.st_mode & 07777) != 0)
        throw ErroArquivo(kGravar, nome, errno);
    if (arquivo.fecha() != 0 || ::rename(temporario.constData(), destino.constData()) != 0)
        throw ErroArquivo(kGravar, nome, errno);
    temporario.clear();
}

} // namespace korvalib
