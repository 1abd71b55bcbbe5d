#include "platform/GravaArquivo.h"

#include "platform/ErroSistema.h"
#include "platform/Unidades.h"

#include <QFile>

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

GravadorArquivo::GravadorArquivo(const QString &caminho, int modo, const DonoArquivo *dono)
    : caminho(caminho), destino(QFile::encodeName(CaminhoHost(caminho))), temporario(destino) {
    if (!temporario.criado())
        LevantaErroSistema(QStringLiteral("criar o arquivo"), caminho, errno);
    if (modo == kModoMantido)
        modo = ModoAnterior(destino);
    if (modo != kModoMantido && ::fchmod(temporario.fd(), mode_t(modo)) != 0)
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
    if (dono && ::fchown(temporario.fd(), dono->usuario, dono->grupo) != 0)
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
}

void GravadorArquivo::escreve(QByteArrayView bytes) {
    if (!temporario.grava(bytes.data(), std::size_t(bytes.size())))
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
}

void GravadorArquivo::conclui() {
    if (!temporario.confirma())
        LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
}

namespace {

void GravaInteiro(const QString &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo *dono) {
    GravadorArquivo gravador(caminho, modo, dono);
    gravador.escreve(conteudo);
    gravador.conclui();
}

} // namespace

void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo) {
    GravaInteiro(caminho, conteudo, modo, nullptr);
}

void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono) {
    GravaInteiro(caminho, conteudo, modo, &dono);
}

void CopiaArquivo(const QString &origem, const QString &destino) {
    const Descritor fonte{
        ::open(QFile::encodeName(CaminhoHost(origem)).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat dados;
    if (fonte.fd < 0 || ::fstat(fonte.fd, &dados) != 0)
        LevantaErroSistema(QStringLiteral("ler o arquivo"), origem, errno);
    const int anterior = ModoAnterior(QFile::encodeName(CaminhoHost(destino)));
    GravadorArquivo gravador(destino,
                             anterior != kModoMantido ? anterior : int(dados.st_mode & 0777));
    std::vector<char> bloco(kTamanhoBloco);
    for (;;) {
        const ssize_t lidos = ::read(fonte.fd, bloco.data(), bloco.size());
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            LevantaErroSistema(QStringLiteral("ler o arquivo"), origem, errno);
        if (lidos == 0)
            break;
        gravador.escreve(QByteArrayView(bloco.data(), lidos));
    }
    gravador.conclui();
}

} // namespace korva
