#include "platform/assinatura/ArquivoLimitado.h"

#include "platform/ErroSistema.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

// A descriptor closed on every path.
class Descritor {
public:
    explicit Descritor(int fd) : numero(fd) {}
    ~Descritor() {
        if (numero >= 0)
            ::close(numero);
    }
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;
    int fd() const { return numero; }
    // Closes now, answering whether the system reported no error.
    bool fecha() {
        const int fd = std::exchange(numero, -1);
        return ::close(fd) == 0;
    }

private:
    int numero;
};

} // namespace

QByteArray LeArquivoLimitado(const CaminhoLocal &caminho, qint64 limite) {
    const Descritor arquivo(
        ::open(caminho.nativo().constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (arquivo.fd() < 0)
        LevantaErroSistema(QStringLiteral("abrir"), caminho.exibido(), errno);
    struct stat estado {};
    if (::fstat(arquivo.fd(), &estado) != 0)
        LevantaErroSistema(QStringLiteral("abrir"), caminho.exibido(), errno);
    if (!S_ISREG(estado.st_mode))
        throw Erro(QStringLiteral("\"%1\" não é um arquivo comum.").arg(caminho.exibido()));
    if (estado.st_size > limite)
        throw Erro(
            QStringLiteral("\"%1\" tem mais de %2 bytes.").arg(caminho.exibido()).arg(limite));
    // One byte more than the limit shows a file that grew since fstat.
    QByteArray conteudo(qsizetype(limite) + 1, '\0');
    qsizetype lidos = 0;
    while (lidos < conteudo.size()) {
        const ssize_t n =
            ::read(arquivo.fd(), conteudo.data() + lidos, std::size_t(conteudo.size() - lidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            LevantaErroSistema(QStringLiteral("ler"), caminho.exibido(), errno);
        if (n == 0)
            break;
        lidos += n;
    }
    if (lidos > limite)
        throw Erro(
            QStringLiteral("\"%1\" tem mais de %2 bytes.").arg(caminho.exibido()).arg(limite));
    conteudo.truncate(lidos);
    return conteudo;
}

void CriaArquivoNovo(const CaminhoLocal &caminho, QByteArrayView conteudo, mode_t modo) {
    const QByteArray nome = caminho.nativo();
    Descritor arquivo(
        ::open(nome.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, modo));
    if (arquivo.fd() < 0) {
        if (errno == EEXIST)
            throw Erro(
                QStringLiteral("\"%1\" já existe; nada foi sobrescrito.").arg(caminho.exibido()));
        LevantaErroSistema(QStringLiteral("criar"), caminho.exibido(), errno);
    }
    qsizetype escritos = 0;
    int falha = 0;
    while (escritos < conteudo.size() && falha == 0) {
        const ssize_t n = ::write(arquivo.fd(), conteudo.data() + escritos,
                                  std::size_t(conteudo.size() - escritos));
        if (n < 0 && errno != EINTR)
            falha = errno;
        else if (n > 0)
            escritos += n;
    }
    if (falha == 0 && ::fsync(arquivo.fd()) != 0)
        falha = errno;
    if (!arquivo.fecha() && falha == 0)
        falha = errno;
    if (falha != 0) {
        ::unlink(nome.constData());
        LevantaErroSistema(QStringLiteral("gravar"), caminho.exibido(), falha);
    }
}

} // namespace korva
