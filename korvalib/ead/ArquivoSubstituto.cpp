#include "korvalib/ead/ArquivoSubstituto.h"

#include "korvalib/comum/Erros.h"

#include "platform/Descritor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

namespace korvalib {

namespace {

const QString kGravar = QStringLiteral("gravar");

// The file that the new content must replace: the target itself, or the file its link points
// to.
QByteArray CaminhoReal(const QString &caminhoHost) {
    if (caminhoHost.isEmpty())
        throw ErroArquivo(kGravar, caminhoHost, ENOENT);
    const QString real = QFileInfo(caminhoHost).canonicalFilePath();
    return QFile::encodeName(real.isEmpty() ? caminhoHost : real);
}

bool ArquivoRegular(const QByteArray &caminho) {
    struct stat estado {};
    return ::stat(caminho.constData(), &estado) == 0 && S_ISREG(estado.st_mode);
}

// Reserves the blocks of the first `tamanho` bytes without changing the file's size, so that
// writing them cannot fail for lack of space. A file system that cannot reserve is written
// without it.
bool ReservaBlocos(int fd, off_t tamanho) {
    return tamanho == 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, tamanho) == 0 ||
           errno == EOPNOTSUPP || errno == ENOSYS;
}

// Copies the first `tamanho` bytes of `origem` to the start of `alvo`.
bool CopiaInicio(int origem, int alvo, off_t tamanho) {
    off_t copiados = 0;
    while (copiados < tamanho) {
        const ssize_t enviados =
            ::sendfile(alvo, origem, &copiados, std::size_t(tamanho - copiados));
        if (enviados < 0 && errno == EINTR)
            continue;
        if (enviados <= 0) {
            if (enviados == 0)
                errno = EIO;
            return false;
        }
    }
    return true;
}

// Runs a step of the writer, its failure raised as the library's error.
template <typename Passo> void Grava(const QString &nome, Passo passo) {
    try {
        passo();
    } catch (const korva::ErroGravacao &erro) {
        throw ErroArquivo(kGravar, nome, erro.codigo());
    }
}

} // namespace

ArquivoSubstituto::ArquivoSubstituto(const korva::CaminhoLocal &caminhoHost)
    : nome(caminhoHost.exibido()), destino(CaminhoReal(caminhoHost.texto())) {
    int erro = 0;
    try {
        copia.emplace(korva::CaminhoLocal(QFile::decodeName(destino)), korva::ModoMenosUmask{0666});
        aoLado = true;
        return;
    } catch (const korva::ErroGravacao &falha) {
        erro = falha.codigo();
    }
    // A folder that takes no new file may still hold a file we may write: the copy then goes
    // to the temporary folder, readable by us alone.
    if ((erro == EACCES || erro == EPERM) && ArquivoRegular(destino)) {
        try {
            copia.emplace(korva::CaminhoLocal(QDir::tempPath()) /
                              QFileInfo(QFile::decodeName(destino)).fileName(),
                          korva::ModoMenosUmask{0600});
            return;
        } catch (const korva::ErroGravacao &) {
            // the error told is the one of the target's own folder
        }
    }
    throw ErroArquivo(kGravar, nome, erro);
}

void ArquivoSubstituto::escreve(std::string_view dados) {
    Grava(nome, [&] { copia->escreve(QByteArrayView(dados.data(), qsizetype(dados.size()))); });
    tamanho += off_t(dados.size());
}

void ArquivoSubstituto::confirma() {
    struct stat alvo {};
    const bool existe = ::stat(destino.constData(), &alvo) == 0;
    if (!existe && (errno != ENOENT || !aoLado))
        throw ErroArquivo(kGravar, nome, errno);
    // A folder, device or pipe is never replaced by a plain file.
    if (existe && !S_ISREG(alvo.st_mode))
        throw ErroArquivo(kGravar, nome, S_ISDIR(alvo.st_mode) ? EISDIR : EINVAL);
    if (existe && !tomaIdentidade(alvo)) {
        reescreveAlvo();
        return;
    }
    Grava(nome, [&] { copia->conclui(); });
}

// Gives the copy the target's owner, group and mode when a rename can keep the target's
// identity.
bool ArquivoSubstituto::tomaIdentidade(const struct stat &alvo) {
    const korva::DonoArquivo dono{alvo.st_uid, alvo.st_gid};
    return aoLado && alvo.st_nlink == 1 &&
           copia->defineIdentidade(&dono, int(alvo.st_mode & 07777));
}

void ArquivoSubstituto::reescreveAlvo() {
    korva::Descritor arquivo(::open(destino.constData(), O_WRONLY | O_CLOEXEC));
    if (!arquivo.valido() || !ReservaBlocos(arquivo.fd(), tamanho) ||
        !CopiaInicio(copia->fd(), arquivo.fd(), tamanho) ||
        ::ftruncate(arquivo.fd(), tamanho) != 0 || arquivo.fecha() != 0)
        throw ErroArquivo(kGravar, nome, errno);
}

} // namespace korvalib
