#include "platform/CaminhoInterno.h"

#include "platform/ErroSistema.h"
#include "platform/Unidades.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace korva {

namespace {

std::atomic<bool> tentaOpenat2{true};

bool ComecaPorLetra(const QString &texto) {
    return texto.size() >= 2 && texto[0].isLetter() && texto[0].unicode() < 0x80 && texto[1] == ':';
}

[[noreturn]] void Recusa(const QString &texto, const QString &motivo) {
    QString exibido = texto;
    exibido.truncate(exibido.indexOf(QChar(0)) < 0 ? exibido.size() : exibido.indexOf(QChar(0)));
    throw ErroCaminhoInterno(
        QStringLiteral("O caminho \"%1\" não é um caminho dentro da pasta: %2.")
            .arg(exibido, motivo));
}

QByteArray Nativo(const QString &nome) {
    return QFile::encodeName(nome);
}

// openat2 beneath the folder: a descriptor, -1 with errno, or -2 when the kernel refuses the
// call itself (no openat2, a seccomp filter).
int AbreBeneath(int pasta, const QByteArray &caminho, int flags, mode_t modo) {
    if (!tentaOpenat2.load())
        return -2;
    open_how como{};
    como.flags = std::uint64_t(flags);
    como.mode = (flags & (O_CREAT | O_TMPFILE)) ? modo : 0;
    como.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, pasta, caminho.constData(), &como, sizeof como);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
        return -2;
    return int(fd);
}

// One folder at a time, never through a link.
int AbreCaminhando(int pasta, const QStringList &nomes, int flags, mode_t modo) {
    Descritor atual(::fcntl(pasta, F_DUPFD_CLOEXEC, 0));
    if (!atual.valido())
        return -1;
    for (qsizetype i = 0; i + 1 < nomes.size(); ++i) {
        Descritor proxima(::openat(atual.fd(), Nativo(nomes[i]).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!proxima.valido())
            return -1;
        atual = std::move(proxima);
    }
    return ::openat(atual.fd(), Nativo(nomes.back()).constData(), flags, modo);
}

int Abre(int pasta, const QStringList &nomes, int flags, mode_t modo) {
    flags |= O_NOFOLLOW | O_CLOEXEC;
    const int fd = AbreBeneath(pasta, Nativo(nomes.join('/')), flags, modo);
    return fd == -2 ? AbreCaminhando(pasta, nomes, flags, modo) : fd;
}

int Resultado(int retorno) {
    return retorno == 0 ? 0 : errno;
}

} // namespace

void UsaOpenat2(bool usa) {
    tentaOpenat2 = usa;
}

CaminhoInterno::CaminhoInterno(const QString &texto) {
    if (texto.contains(QChar(0)))
        Recusa(texto, QStringLiteral("contém um caractere nulo"));
    if (texto.startsWith('\\') || texto.startsWith('/'))
        Recusa(texto, QStringLiteral("é absoluto"));
    if (ComecaPorLetra(texto))
        Recusa(texto, QStringLiteral("tem letra de unidade"));
    for (const QString &nome : QString(texto).replace('\\', '/').split('/', Qt::SkipEmptyParts)) {
        if (nome == u"." || nome == u"..")
            Recusa(texto, QStringLiteral("tem o nome \"%1\"").arg(nome));
        if (Nativo(nome).size() > NAME_MAX)
            Recusa(texto, QStringLiteral("tem um nome longo demais"));
        partes << nome;
    }
    if (partes.isEmpty())
        Recusa(texto, QStringLiteral("está vazio"));
}

std::optional<CaminhoInterno> CaminhoInterno::De(const QString &texto) {
    try {
        return CaminhoInterno(texto);
    } catch (const ErroCaminhoInterno &) {
        return std::nullopt;
    }
}

std::optional<CaminhoInterno> CaminhoInterno::pai() const {
    if (partes.size() < 2)
        return std::nullopt;
    return CaminhoInterno(partes.mid(0, partes.size() - 1));
}

CaminhoInterno CaminhoInterno::comSufixo(const QString &sufixo) const {
    QStringList nomes = partes;
    nomes.back() += sufixo;
    return CaminhoInterno(nomes.join('/'));
}

CaminhoInterno CaminhoInterno::operator/(const QString &nome) const {
    return CaminhoInterno(partes.join('/') + '/' + nome);
}

std::optional<CaminhoInterno> Abaixo(const CaminhoWindows &pasta, const CaminhoWindows &caminho) {
    QString base = pasta.texto();
    base.replace('/', '\\');
    while (base.endsWith('\\'))
        base.chop(1);
    QString texto = caminho.texto();
    texto.replace('/', '\\');
    if (texto.size() <= base.size() + 1 || texto[base.size()] != '\\' ||
        texto.left(base.size()).compare(base, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return CaminhoInterno::De(texto.mid(base.size() + 1));
}

PastaAberta PastaAberta::DaUnidade(const CaminhoWindows &pasta) {
    const QString &texto = pasta.texto();
    if (!ComecaPorLetra(texto))
        throw ErroCaminhoInterno(
            QStringLiteral("O caminho \"%1\" não começa por uma letra de unidade.").arg(texto));
    const QChar letra = texto[0].toUpper();
    const CaminhoLocal raiz = NoHost(CaminhoWindows(QString(letra) + ":\\"));
    Descritor atual(::open(raiz.nativo().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!atual.valido())
        LevantaErroSistema(QStringLiteral("abrir a unidade"), QString(letra) + ':', errno);
    CaminhoWindows alcancado(QString(letra) + ':');
    for (const QString &nome : texto.mid(2).replace('/', '\\').split('\\', Qt::SkipEmptyParts)) {
        if (nome == u".")
            continue;
        if (nome == u"..")
            Recusa(texto, QStringLiteral("tem o nome \"..\""));
        alcancado = alcancado / nome;
        Descritor proxima(::openat(atual.fd(), Nativo(nome).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!proxima.valido()) {
            const int erro = errno;
            struct stat dados {};
            if (erro == ELOOP || (::fstatat(atual.fd(), Nativo(nome).constData(), &dados,
                                            AT_SYMLINK_NOFOLLOW) == 0 &&
                                  S_ISLNK(dados.st_mode)))
                throw ErroLinkNoCaminho(
                    QStringLiteral("%1 é um link: o instalador não segue links a caminho de %2.")
                        .arg(alcancado.texto(), texto),
                    alcancado);
            throw ErroCaminhoInterno(
                MensagemErroSistema(QStringLiteral("abrir a pasta"), alcancado.texto(), erro),
                erro);
        }
        atual = std::move(proxima);
    }
    return PastaAberta(std::move(atual), pasta);
}

void PastaAberta::RecusaLinkNoCaminho(const CaminhoWindows &pasta) {
    try {
        DaUnidade(pasta);
    } catch (const ErroLinkNoCaminho &) {
        throw;
    } catch (const Erro &) {
        // A folder still to be made, a drive that is not there: the steps that make it say so.
    }
}

PastaAberta PastaAberta::DoHost(const CaminhoLocal &pasta) {
    Descritor fd(
        ::open(pasta.nativo().constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valido()) {
        const int erro = errno;
        throw ErroCaminhoInterno(
            MensagemErroSistema(QStringLiteral("abrir a pasta"), pasta.exibido(), erro), erro);
    }
    return PastaAberta(std::move(fd), CaminhoWindows(pasta.exibido()));
}

CaminhoWindows PastaAberta::Exibe(const CaminhoInterno &interno) const {
    return caminho / interno.texto();
}

Descritor PastaAberta::Abre(const CaminhoInterno &interno, int flags, mode_t modo) const {
    return Descritor(korva::Abre(descritor.fd(), interno.nomes(), flags, modo));
}

Descritor PastaAberta::AbreLeitura(const CaminhoInterno &interno, struct stat *dados) const {
    Descritor fd = Abre(interno, O_RDONLY | O_NONBLOCK);
    struct stat proprio {};
    if (!fd.valido() || ::fstat(fd.fd(), &proprio) != 0)
        return Descritor();
    if (!S_ISREG(proprio.st_mode)) {
        errno = EINVAL;
        return Descritor();
    }
    if (dados)
        *dados = proprio;
    return fd;
}

PastaAberta PastaAberta::AbrePasta(const CaminhoInterno &interno) const {
    Descritor fd = Abre(interno, O_RDONLY | O_DIRECTORY);
    if (!fd.valido()) {
        const int erro = errno;
        throw ErroCaminhoInterno(
            MensagemErroSistema(QStringLiteral("abrir a pasta"), Exibe(interno).texto(), erro),
            erro);
    }
    return PastaAberta(std::move(fd), Exibe(interno));
}

Descritor PastaAberta::Pai(const CaminhoInterno &interno) const {
    const auto pai = interno.pai();
    if (!pai)
        return Descritor(::fcntl(descritor.fd(), F_DUPFD_CLOEXEC, 0));
    return Abre(*pai, O_RDONLY | O_DIRECTORY);
}

int PastaAberta::Estado(const CaminhoInterno &interno, struct stat &dados) const {
    const Descritor pai = Pai(interno);
    if (!pai.valido())
        return errno;
    return Resultado(
        ::fstatat(pai.fd(), Nativo(interno.nome()).constData(), &dados, AT_SYMLINK_NOFOLLOW));
}

int PastaAberta::CriaPasta(const CaminhoInterno &interno, mode_t modo) const {
    const Descritor pai = Pai(interno);
    if (!pai.valido())
        return errno;
    return Resultado(::mkdirat(pai.fd(), Nativo(interno.nome()).constData(), modo));
}

int PastaAberta::Apaga(const CaminhoInterno &interno) const {
    const Descritor pai = Pai(interno);
    if (!pai.valido())
        return errno;
    return Resultado(::unlinkat(pai.fd(), Nativo(interno.nome()).constData(), 0));
}

int PastaAberta::ApagaPasta(const CaminhoInterno &interno) const {
    const Descritor pai = Pai(interno);
    if (!pai.valido())
        return errno;
    return Resultado(::unlinkat(pai.fd(), Nativo(interno.nome()).constData(), AT_REMOVEDIR));
}

int PastaAberta::Renomeia(const CaminhoInterno &de, const CaminhoInterno &para) const {
    const Descritor origem = Pai(de);
    if (!origem.valido())
        return errno;
    const Descritor destino = Pai(para);
    if (!destino.valido())
        return errno;
    return Resultado(::renameat(origem.fd(), Nativo(de.nome()).constData(), destino.fd(),
                                Nativo(para.nome()).constData()));
}

QStringList PastaAberta::Entradas() const {
    QStringList nomes;
    // A descriptor of its own: the listing starts at the folder's first entry.
    const int fd = ::openat(descritor.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *pasta = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!pasta) {
        if (fd >= 0)
            ::close(fd);
        return nomes;
    }
    while (const dirent *entrada = ::readdir(pasta)) {
        const QString nome = QFile::decodeName(entrada->d_name);
        if (nome != u"." && nome != u"..")
            nomes << nome;
    }
    ::closedir(pasta);
    return nomes;
}

Resolucao PastaAberta::Resolve(const CaminhoInterno &interno, CaminhoInterno &resolvido) const {
    QStringList nomes;
    Descritor atual(::fcntl(descritor.fd(), F_DUPFD_CLOEXEC, 0));
    const QStringList &pedidos = interno.nomes();
    for (qsizetype i = 0; i < pedidos.size(); ++i) {
        struct stat dados {};
        QString achado = pedidos[i];
        if (::fstatat(atual.fd(), Nativo(achado).constData(), &dados, AT_SYMLINK_NOFOLLOW) != 0) {
            QStringList iguais;
            for (const QString &nome :
                 PastaAberta(Descritor(::fcntl(atual.fd(), F_DUPFD_CLOEXEC, 0)), caminho)
                     .Entradas())
                if (nome.compare(achado, Qt::CaseInsensitive) == 0)
                    iguais << nome;
            if (iguais.size() > 1)
                return Resolucao::Ambigua;
            if (iguais.isEmpty()) {
                resolvido = CaminhoInterno((nomes + pedidos.mid(i)).join('/'));
                return Resolucao::NaoExiste;
            }
            achado = iguais.front();
        }
        nomes << achado;
        if (i + 1 == pedidos.size())
            break;
        Descritor proxima(::openat(atual.fd(), Nativo(achado).constData(),
                                   O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!proxima.valido()) {
            // Not a folder, or a link: nothing below it is reached.
            resolvido = CaminhoInterno((nomes + pedidos.mid(i + 1)).join('/'));
            return Resolucao::NaoExiste;
        }
        atual = std::move(proxima);
    }
    resolvido = CaminhoInterno(nomes.join('/'));
    return Resolucao::Existe;
}

} // namespace korva
