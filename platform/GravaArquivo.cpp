#include "GravaArquivo.h"

#include "ArquivoTemporario.h"
#include "ErroSistema.h"
#include "Unidades.h"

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

// The temporary file beside the target, created or Erro.
class Gravacao {
public:
    Gravacao(const QString &caminho, int modo, const DonoArquivo *dono = nullptr)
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

    void grava(const char *dados, std::size_t tamanho) {
        if (!temporario.grava(dados, tamanho))
            LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
    }

    void confirma() {
        if (!temporario.confirma())
            LevantaErroSistema(QStringLiteral("gravar o arquivo"), caminho, errno);
    }

private:
    QString caminho;
    QByteArray destino;
    ArquivoTemporario temporario;
};

void GravaConteudo(const QString &caminho, QByteArrayView conteudo, int modo,
                   const DonoArquivo *dono) {
    Gravacao gravacao(caminho, modo, dono);
    gravacao.grava(conteudo.data(), std::size_t(conteudo.size()));
    gravacao.confirma();
}

} // namespace

void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo) {
    GravaConteudo(caminho, conteudo, modo, nullptr);
}

void GravaArquivo(const QString &caminho, QByteArrayView conteudo, int modo,
                  const DonoArquivo &dono) {
    GravaConteudo(caminho, conteudo, modo, &dono);
}

void CopiaArquivo(const QString &origem, const QString &destino) {
    const Descritor fonte{
        ::open(QFile::encodeName(CaminhoHost(origem)).constData(), O_RDONLY | O_CLOEXEC)};
    struct stat dados;
    if (fonte.fd < 0 || ::fstat(fonte.fd, &dados) != 0)
        LevantaErroSistema(QStringLiteral("ler o arquivo"), origem, errno);
    const QByteArray hostDestino = QFile::encodeName(CaminhoHost(destino));
    const int anterior = ModoAnterior(hostDestino);
    Gravacao gravacao(destino, anterior != kModoMantido ? anterior : int(dados.st_mode & 0777));
    std::vector<char> bloco(kTamanhoBloco);
    for (;;) {
        const ssize_t lidos = ::read(fonte.fd, bloco.data(), bloco.size());
        if (lidos < 0 && errno == EINTR)
            continue;
        if (lidos < 0)
            LevantaErroSistema(QStringLiteral("ler o arquivo"), origem, errno);
        if (lidos == 0)
            break;
        gravacao.grava(bloco.data(), std::size_t(lidos));
    }
    gravacao.confirma();
}

} // namespace korva
