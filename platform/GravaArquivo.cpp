#include "platform/GravaArquivo.h"

#include "platform/Descritor.h"
#include "platform/ErroSistema.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

constexpr std::size_t kTamanhoBloco = std::size_t(64) << 10;

// A regular file at the name (not followed through a link) passes its mode on.
int ModoAnterior(const QByteArray &destino) {
    struct stat dados;
    if (::lstat(destino.constData(), &dados) == 0 && S_ISREG(dados.st_mode))
        return int(dados.st_mode & 07777);
    return kModoMantido;
}

// Resolves the mode a file written from a path text ends with (kModoMantido: that of the file
// it replaces, if any), and answers the one its fresh file is made with: never wider than that,
// so the content is never open to more users while it is written than once it is in place.
mode_t ModoCriacao(int &modo, const QByteArray &destino) {
    if (modo == kModoMantido)
        modo = ModoAnterior(destino);
    return modo == kModoMantido ? 0666 : mode_t(modo) & 0777;
}

} // namespace

ErroGravacao::ErroGravacao(const QString &operacao, const QString &caminho, int codigo)
    : Erro(MensagemErroSistema(operacao, caminho, codigo)), numero(codigo) {}

GravadorArquivo::GravadorArquivo(const CaminhoLocal &caminho, int modo, const DonoArquivo *dono)
    : caminho(caminho), temporario(caminho, ModoCriacao(modo, caminho.nativo())), modo(modo) {
    confereCriacao();
    if (dono)
        this->dono = *dono;
}

GravadorArquivo::GravadorArquivo(const CaminhoLocal &caminho, ModoMenosUmask criacao)
    : caminho(caminho), temporario(caminho, criacao.modo) {
    confereCriacao();
}

void GravadorArquivo::confereCriacao() const {
    if (!temporario.criado())
        falha(QStringLiteral("criar o arquivo"));
}

void GravadorArquivo::falha(const QString &operacao) const {
    throw ErroGravacao(operacao, caminho.exibido(), errno);
}

void GravadorArquivo::escreve(QByteArrayView bytes) {
    if (!temporario.grava(bytes.data(), std::size_t(bytes.size())))
        falha(QStringLiteral("gravar o arquivo"));
}

bool GravadorArquivo::defineIdentidade(const DonoArquivo *dono, int modo) {
    return (!dono || ::fchown(temporario.fd(), dono->usuario, dono->grupo) == 0) &&
           (modo == kModoMantido || ::fchmod(temporario.fd(), mode_t(modo)) == 0);
}

void GravadorArquivo::defineModificacao(time_t modificacao) {
    const timespec tempos[2] = {{0, UTIME_NOW}, {modificacao, 0}};
    ::futimens(temporario.fd(), tempos);
}

void GravadorArquivo::conclui() {
    if (!defineIdentidade(dono ? &*dono : nullptr, modo) || !temporario.confirma())
        falha(QStringLiteral("gravar o arquivo"));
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
    const Descritor fonte(::open(origem.nativo().constData(), O_RDONLY | O_CLOEXEC));
    struct stat dados;
    if (fonte.fd() < 0 || ::fstat(fonte.fd(), &dados) != 0)
        LevantaErroSistema(QStringLiteral("ler o arquivo"), origem.exibido(), errno);
    const int anterior = ModoAnterior(destino.nativo());
    GravadorArquivo gravador(destino,
                             anterior != kModoMantido ? anterior : int(dados.st_mode & 0777));
    std::vector<char> bloco(kTamanhoBloco);
    for (;;) {
        const ssize_t lidos = ::read(fonte.fd(), bloco.data(), bloco.size());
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
