/*
 * Opens a host file, refuses anything but a regular file, and can take a non-blocking exclusive
 * flock. It then hands the file to a callback in chunks of up to 1 MiB, stopping at the size that
 * fstat gave at open time. PercorreArquivo passes the callback in as it is. LeArquivoLimitado
 * first compares that size with its limit and then joins the chunks. The callback returns the
 * buffer for the next read, so the same memory can serve many chunks.
 */
#include "korvalib/ead/LeituraArquivo.h"

#include "korvalib/comum/Erros.h"

#include "platform/Descritor.h"

#include <algorithm>
#include <cerrno>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalib {

namespace {

constexpr std::size_t kTamanhoBloco = 1024 * 1024;

struct ArquivoAberto {
    korva::Descritor descritor;
    off_t tamanho; // when it was opened
};

// Opens without blocking (a FIFO would wait for a writer), then accepts regular files only.
ArquivoAberto AbreArquivo(const korva::CaminhoLocal &caminhoHost, Acesso acesso) {
    korva::Descritor arquivo(
        ::open(caminhoHost.nativo().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!arquivo.valido())
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    struct stat estado {};
    if (::fstat(arquivo.fd(), &estado) != 0)
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    if (S_ISDIR(estado.st_mode))
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), EISDIR);
    if (!S_ISREG(estado.st_mode))
        throw ErroExecucao(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": não é um arquivo comum.")
                .arg(caminhoHost.exibido()));
    // The flock lock belongs to the open descriptor, so it is held for as long as the descriptor
    // lives. In PercorreArquivo that is until Percorre has finished.
    if (acesso == Acesso::Exclusivo && ::flock(arquivo.fd(), LOCK_EX | LOCK_NB) != 0) {
        // With LOCK_NB, EWOULDBLOCK means another holder has a lock, so the error says the file is
        // in use instead of giving an errno message.
        if (errno == EWOULDBLOCK)
            throw ErroExecucao(
                QStringLiteral("O arquivo \"%1\" está em uso.").arg(caminhoHost.exibido()));
        throw ErroArquivo(QStringLiteral("abrir"), caminhoHost.exibido(), errno);
    }
    ::posix_fadvise(arquivo.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return {std::move(arquivo), estado.st_size};
}

// What another program appends meanwhile is not read: the file ends where it ended.
void Percorre(const ArquivoAberto &arquivo, const korva::CaminhoLocal &caminhoHost,
              const ConsomeBloco &consome) {
    off_t restantes = arquivo.tamanho;
    std::string bloco;
    while (restantes > 0) {
        // A 2.5 MiB file is read as 1 MiB, then 1 MiB, then 0.5 MiB.
        const std::size_t pedido = std::size_t(std::min<off_t>(restantes, kTamanhoBloco));
        bloco.resize(pedido);
        const ssize_t lidos = ::read(arquivo.descritor.fd(), bloco.data(), pedido);
        if (lidos < 0) {
            if (errno == EINTR)
                continue;
            throw ErroArquivo(QStringLiteral("ler"), caminhoHost.exibido(), errno);
        }
        // An end of file before the size seen at open time means the file shrank, and reading
        // stops without an error.
        if (lidos == 0)
            return;
        restantes -= lidos;
        bloco.resize(std::size_t(lidos));
        // The callback takes the chunk and returns the buffer for the next read, which may be a
        // different, recycled string. It is resized at the top of the loop.
        bloco = consome(std::move(bloco));
    }
}

} // namespace

void PercorreArquivo(const korva::CaminhoLocal &caminhoHost, Acesso acesso,
                     const ConsomeBloco &consome) {
    Percorre(AbreArquivo(caminhoHost, acesso), caminhoHost, consome);
}

std::optional<std::string> LeArquivoLimitado(const korva::CaminhoLocal &caminhoHost,
                                             std::size_t limite) {
    const ArquivoAberto arquivo = AbreArquivo(caminhoHost, Acesso::Compartilhado);
    // The size is checked before any read, so a file that is too large costs no reads. A file of
    // exactly `limite` bytes is accepted.
    if (std::make_unsigned_t<off_t>(arquivo.tamanho) > limite)
        return std::nullopt;
    std::string conteudo;
    Percorre(arquivo, caminhoHost, [&](std::string bloco) {
        conteudo += bloco;
        // The same buffer is handed back, so its capacity is used again for the next read.
        return bloco;
    });
    return conteudo;
}

} // namespace korvalib
