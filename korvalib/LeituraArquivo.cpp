#include "korvalib/LeituraArquivo.h"

#include "platform/Descritor.h"
#include "korvalib/Erros.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace korvalib {

namespace {

constexpr std::size_t kTamanhoBloco = 1024 * 1024;

struct ArquivoAberto {
    korva::Descritor descritor;
    off_t tamanho; // when it was opened
};

// Opens without blocking (a FIFO would wait for a writer), then accepts regular files only.
ArquivoAberto abre(const korva::CaminhoLocal &caminhoHost, Acesso acesso) {
    korva::Descritor arquivo(
        ::open(caminhoHost.nativo().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!arquivo.valido())
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    struct stat estado {};
    if (::fstat(arquivo.fd(), &estado) != 0)
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    if (!S_ISREG(estado.st_mode))
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(),
                          S_ISDIR(estado.st_mode) ? EISDIR : EINVAL);
    if (acesso == Acesso::Exclusivo && ::flock(arquivo.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw ErroExecucao(
                QStringLiteral("O arquivo \"%1\" está em uso.").arg(caminhoHost.exibido()));
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    }
    ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::move(arquivo), estado.st_size};
}

} // namespace

void PercorreArquivo(const korva::CaminhoLocal &caminhoHost, Acesso acesso,
                     const ConsomeBloco &consome) {
    const ArquivoAberto arquivo = abre(caminhoHost, acesso);
    // What another program appends meanwhile is not read: the file ends where it ended.
    off_t restantes = arquivo.tamanho;
    std::string bloco;
    while (restantes > 0) {
        const std::size_t pedido = std::size_t(std::min<off_t>(restantes, kTamanhoBloco));
        bloco.resize(pedido);
        const ssize_t lidos = ::read(arquivo.descritor.fd(), bloco.data(), pedido);
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            throw ErroArquivo(QStringLiteral("ler"), caminhoHost.exibido(), errno);
        }
        if (lidos == 0)
            return;
        restantes -= lidos;
        bloco.resize(std::size_t(lidos));
        bloco = consome(std::move(bloco));
    }
}

} // namespace korvalib
