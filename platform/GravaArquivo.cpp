#include "platform/GravaArquivo.h"

#include "platform/ErroSistema.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korva {

namespace {

constexpr std::size_t kTamanhoBloco = std::size_t(64) << 10;

// The descriptor of an open source file, closed on every path.
struct Descritor {
    int fd;
    ~Descritor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A regular file at the name (not followed through a link) passes its mode on.
int ModoAnterior(const QByteArray &destino) {
    struct stat dados;
    if (::lstat(destino.constData(), &dados) == 0 && S_ISREG(dados.st_mode))
        return int(dados.st_mode & 07777);
    return kModoMantido;
}

} // namespace

GravadorArquivo::GravadorArquivo(const CaminhoLocal &caminho, int modo, const DonoArquivo *dono)
    : caminho(caminho), temporario(caminho) {
    if (!temporario.criado())
        LevantaErroSistema(QStringLiteral("criar o arquivo"), caminho.exibido(), errno);
    if (modo == kModoMantido)
        modo = ModoAnterior(caminho.nativo());
    if (modo != kModoMantido && ::fchmod(temporario.fd(), mode_t(modo)) != 0)
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho.exibido(), errno);
    if (dono && ::fchown(temporario.fd(), dono->usuario, dono->grupo) != 0)
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho.exibido(), errno);
}

void GravadorArquivo::escreve(QByteArrayView bytes) {
    if (!temporario.grava(bytes.data(), std::size_t(bytes.size())))
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho.exibido(), errno);
}

void GravadorArquivo::conclui() {
    if (!temporario.confirma())
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho.exibido(), errno);
}

namespace {

void GravaInteiro(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo *dono) {
    GravadorArquivo gravador(caminho, modo, dono);
    gravador.escreve(conteudo);
    gravador.conclui();
}

} // namespace

void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo) {
    GravaInteiro(caminho, conteudo, modo, nullptr);
}

void GravaArquivo(const CaminhoLocal &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono) {
    GravaInteiro(caminho, conteudo, modo, &dono);
}

void CopiaArquivo(const CaminhoLocal &origem, const CaminhoLocal &destino) {
    const Descritor fonte{::open(origem.nativo().constData(), O_RDONLY | O_CLOEXEC)};
    struct stat dados;
    if (fonte.fd < 0 || ::fstat(fonte.fd, &dados) != 0)
        LevantaErroSistema(QStringLiteral("ler o arquivo"), origem.exibido(), errno);
    const int anterior = ModoAnterior(destino.nativo());
    GravadorArquivo gravador(destino,
                             anterior != kModoMantido ? anterior : int(dados.st_mode & 0777));
    std::vector<char> bloco(kTamanhoBloco);
    for (;;) {
        const ssize_t lidos = ::read(fonte.fd, bloco.data(), bloco.size());
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            LevantaErroSistema(QStringLiteral("ler o arquivo"), origem.exibido(), errno);
        if (lidos == 0)
            break;
        gravador.escreve(QByteArrayView(bloco.data(), lidos));
    }
    gravador.conclui();
}

} // namespace korva
