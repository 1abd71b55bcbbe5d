#include "platform/AreaTrabalho.h"

#include "platform/Descritor.h"
#include "platform/Erro.h"
#include "platform/ErroSistema.h"
#include "platform/GravaArquivo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

QString PastaPessoal() {
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? QDir::homePath() : home;
}

// A shell double-quoted text without its backslash escapes.
QString SemEscapes(const QString &texto) {
    QString resultado;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == u'\\' && i + 1 < texto.size())
            ++i;
        resultado += texto[i];
    }
    return resultado;
}

// The value of XDG_DESKTOP_DIR in a user-dirs.dirs text (a shell fragment of lines
// KEY="value"); the last assignment wins. "$HOME" is expanded and the quotes removed; values
// that are not absolute afterwards are ignored.
QString PastaDeclarada(const QString &conteudo, const QString &home) {
    QString pasta;
    for (const QString &linhaBruta : conteudo.split(u'\n')) {
        const QString linha = linhaBruta.trimmed();
        const qsizetype igual = linha.indexOf(u'=');
        if (igual < 0 || linha.left(igual).trimmed() != QLatin1String("XDG_DESKTOP_DIR"))
            continue;
        QString valor = linha.mid(igual + 1).trimmed();
        if (valor.size() >= 2 && valor.startsWith(u'"') && valor.endsWith(u'"'))
            valor = SemEscapes(valor.mid(1, valor.size() - 2));
        if (valor == QLatin1String("$HOME") || valor.startsWith(QLatin1String("$HOME/")))
            valor = home + valor.mid(5);
        if (QDir::isAbsolutePath(valor))
            pasta = QDir::cleanPath(valor);
    }
    return pasta;
}

// The desktop folder a user-dirs.dirs text declares, else <home>/Desktop.
QString PastaDaMesa(const QString &userDirs, const QString &home) {
    const QString pasta = PastaDeclarada(userDirs, home);
    return pasta.isEmpty() ? QDir::cleanPath(home + QStringLiteral("/Desktop")) : pasta;
}

// The system user whose desktop receives the launchers.
struct UsuarioAtalhos {
    QString nome;
    uid_t uid;
    gid_t gid;
    QString home;
    QString pasta; // their desktop folder
};

std::optional<UsuarioAtalhos> &Escolhido() {
    static std::optional<UsuarioAtalhos> usuario;
    return usuario;
}

// Opens a name inside an open folder, never through a link at that name.
int AbreDentro(int pasta, const QString &nome, int modo) {
    return ::openat(pasta, QFile::encodeName(nome).constData(), modo | O_NOFOLLOW | O_CLOEXEC);
}

// The user's ~/.config/user-dirs.dirs, read only when neither it nor ~/.config is a link and
// the file belongs to the user or root; empty otherwise.
QString UserDirsDoUsuario(const QString &home, uid_t uid) {
    constexpr qint64 kMaximo = qint64(64) << 10;
    const Descritor casa(
        ::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (casa.fd() < 0)
        return {};
    const Descritor configuracao(
        AbreDentro(casa.fd(), QStringLiteral(".config"), O_RDONLY | O_DIRECTORY));
    if (configuracao.fd() < 0)
        return {};
    const Descritor arquivo(
        AbreDentro(configuracao.fd(), QStringLiteral("user-dirs.dirs"), O_RDONLY | O_NONBLOCK));
    struct stat dados;
    if (arquivo.fd() < 0 || ::fstat(arquivo.fd(), &dados) != 0 || !S_ISREG(dados.st_mode) ||
        (dados.st_uid != uid && dados.st_uid != 0) || dados.st_size > kMaximo)
        return {};
    QFile leitura;
    if (!leitura.open(arquivo.fd(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    return QString::fromUtf8(leitura.read(kMaximo));
}

[[noreturn]] void RecusaPasta(const UsuarioAtalhos &usuario, const QString &pasta,
                              const QString &motivo) {
    throw Erro(QStringLiteral("Não foi possível criar o atalho na área de trabalho do usuário %1: "
                              "a pasta %2 %3.")
                   .arg(usuario.nome, pasta, motivo));
}

// The user's desktop folder, open, made for them where missing. Each folder from their home
// down (from the root for a desktop outside the home) is opened without following a link and
// belongs to the user or root; the desktop folder itself to the user.
Descritor AbrePastaDoUsuario(const UsuarioAtalhos &usuario) {
    const bool naCasa = usuario.home == QLatin1String("/") || usuario.pasta == usuario.home ||
                        usuario.pasta.startsWith(usuario.home + u'/');
    QString caminho = naCasa ? usuario.home : QStringLiteral("/");
    Descritor atual(
        ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (atual.fd() < 0)
        LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
    const QStringList partes = usuario.pasta.mid(caminho.size()).split(u'/', Qt::SkipEmptyParts);
    for (const QString &parte : partes) {
        caminho = QDir(caminho).filePath(parte);
        Descritor proxima(AbreDentro(atual.fd(), parte, O_RDONLY | O_DIRECTORY));
        if (proxima.fd() < 0 && errno == ENOENT) {
            if (::mkdirat(atual.fd(), QFile::encodeName(parte).constData(), 0755) != 0)
                LevantaErroSistema(QStringLiteral("criar a pasta"), caminho, errno);
            proxima = Descritor(AbreDentro(atual.fd(), parte, O_RDONLY | O_DIRECTORY));
            if (proxima.fd() >= 0 && ::fchown(proxima.fd(), usuario.uid, usuario.gid) != 0)
                LevantaErroSistema(QStringLiteral("criar a pasta"), caminho, errno);
        }
        if (proxima.fd() < 0 && (errno == ELOOP || errno == ENOTDIR))
            RecusaPasta(usuario, caminho, QStringLiteral("é um link ou um arquivo, não uma pasta"));
        if (proxima.fd() < 0)
            LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
        struct stat dados;
        if (::fstat(proxima.fd(), &dados) != 0)
            LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
        if (dados.st_uid != usuario.uid && dados.st_uid != 0)
            RecusaPasta(usuario, caminho, QStringLiteral("pertence a outro usuário"));
        atual = std::move(proxima);
    }
    struct stat dados;
    if (::fstat(atual.fd(), &dados) != 0)
        LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
    if (dados.st_uid != usuario.uid)
        RecusaPasta(usuario, caminho, QStringLiteral("não pertence a esse usuário"));
    return atual;
}

// Writes the launcher into the chosen user's desktop, belonging to them. The folder stays the
// one checked: the file goes through the open folder, not through its path again.
void GravaLancadorDoUsuario(const UsuarioAtalhos &usuario, const QString &nomeArquivo,
                            const QByteArray &conteudo) {
    const Descritor pasta = AbrePastaDoUsuario(usuario);
    const QString fixa = QStringLiteral("/proc/self/fd/%1").arg(pasta.fd());
    try {
        GravaArquivo(CaminhoLocal(fixa) / nomeArquivo, conteudo, 0755,
                     DonoArquivo{usuario.uid, usuario.gid});
    } catch (const Erro &erro) {
        throw Erro(erro.mensagem().replace(fixa, usuario.pasta));
    }
}

// Escapes of the Desktop Entry format for a string value.
QString ValorTexto(const QString &texto) {
    QString valor;
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case u'\\':
            valor += QLatin1String("\\\\");
            break;
        case u'\n':
            valor += QLatin1String("\\n");
            break;
        case u'\t':
            valor += QLatin1String("\\t");
            break;
        case u'\r':
            valor += QLatin1String("\\r");
            break;
        default:
            valor += c;
        }
    }
    // Leading blanks of a value are dropped by readers unless written as \s.
    if (valor.startsWith(u' '))
        valor.replace(0, 1, QLatin1String("\\s"));
    return valor;
}

// The Exec value that runs one program: the path as one double-quoted argument (inside, '"',
// '`', '$' and '\' take a backslash), "%" doubled since it introduces field codes, and then the
// string escapes of the format over the whole.
QString ValorExec(const QString &programa) {
    QString argumento = QStringLiteral("\"");
    for (const QChar c : programa) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            argumento += u'\\';
        argumento += c;
    }
    argumento += u'"';
    argumento.replace(u'%', QLatin1String("%%"));
    return ValorTexto(argumento);
}

// Desktop environments that know the trust mark only start a launcher that carries it. Where
// gio or its metadata service is missing the launcher stays as written.
void MarcaConfiavel(const QString &lancador) {
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty())
        return;
    QProcess processo;
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start(gio, {QStringLiteral("set"), lancador, QStringLiteral("metadata::trusted"),
                         QStringLiteral("true")});
    constexpr int kEspera = 3000;
    if (processo.waitForStarted(kEspera) && !processo.waitForFinished(kEspera)) {
        processo.kill();
        processo.waitForFinished(kEspera);
    }
}

} // namespace

CaminhoLocal PastaAreaTrabalho() {
    if (Escolhido())
        return CaminhoLocal(Escolhido()->pasta);
    const QString home = PastaPessoal();
    QString configuracao = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(configuracao))
        configuracao = home + QStringLiteral("/.config");
    QFile arquivo(configuracao + QStringLiteral("/user-dirs.dirs"));
    return CaminhoLocal(PastaDaMesa(
        arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString(),
        home));
}

void DefineUsuarioAtalhos(const QString &usuario) {
    if (usuario.isEmpty()) {
        Escolhido().reset();
        return;
    }
    std::vector<char> memoria(std::size_t(64) << 10);
    passwd entrada{};
    passwd *achado = nullptr;
    // The system reads a name only up to a NUL: such a name is nobody's.
    const bool comNulo = usuario.contains(QChar(u'\0'));
    const int erro = comNulo ? 0
                             : ::getpwnam_r(usuario.toLocal8Bit().constData(), &entrada,
                                            memoria.data(), memoria.size(), &achado);
    if (erro != 0)
        throw Erro(QStringLiteral("Não foi possível consultar o usuário %1: %2.")
                       .arg(usuario, MotivoErroSistema(erro)));
    if (!achado)
        throw Erro(QStringLiteral("O usuário %1, que deve receber os atalhos, não existe neste "
                                  "computador.")
                       .arg(comNulo ? QString(usuario).replace(QChar(u'\0'), QLatin1String("\\0"))
                                    : usuario));
    const uid_t eu = ::geteuid();
    if (eu != 0 && eu != achado->pw_uid)
        throw Erro(QStringLiteral("Só o administrador (root) pode criar atalhos na área de "
                                  "trabalho de outro usuário (%1).")
                       .arg(usuario));
    const QString home = QDir::cleanPath(QFile::decodeName(achado->pw_dir));
    if (!QDir::isAbsolutePath(home))
        throw Erro(QStringLiteral("O usuário %1 não tem uma pasta pessoal válida.").arg(usuario));
    Escolhido() = UsuarioAtalhos{usuario, achado->pw_uid, achado->pw_gid, home,
                                 PastaDaMesa(UserDirsDoUsuario(home, achado->pw_uid), home)};
}

std::optional<CaminhoLocal> PastaAreaTrabalhoDoUsuario(uid_t uid) {
    std::vector<char> memoria(std::size_t(64) << 10);
    passwd entrada{};
    passwd *achado = nullptr;
    if (::getpwuid_r(uid, &entrada, memoria.data(), memoria.size(), &achado) != 0 || !achado)
        return std::nullopt;
    const QString home = QDir::cleanPath(QFile::decodeName(achado->pw_dir));
    if (!QDir::isAbsolutePath(home))
        return std::nullopt;
    return CaminhoLocal(PastaDaMesa(UserDirsDoUsuario(home, uid), home));
}

void CriaLancador(const CaminhoLocal &pastaDestino, const QString &nome, const CaminhoLocal &alvo,
                  const CaminhoLocal &pastaTrabalho) {
    if (nome.isEmpty())
        throw Erro(QStringLiteral("Não foi possível criar o atalho na pasta %1: o nome está vazio.")
                       .arg(pastaDestino.exibido()));
    // The name becomes one file name inside the destination folder, never a path.
    QString nomeArquivo = nome;
    nomeArquivo.replace(u'/', u'_').replace(u'\\', u'_').replace(QChar(u'\0'), u'_');
    nomeArquivo += QStringLiteral(".desktop");
    const QString conteudo =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=%1\n"
                       "Exec=%2\n"
                       "Path=%3\n"
                       "Terminal=false\n")
            .arg(ValorTexto(nome), ValorExec(QFileInfo(alvo.texto()).absoluteFilePath()),
                 ValorTexto(pastaTrabalho.texto()));
    // rwxr-xr-x before the rename, so the launcher never appears without its run bits.
    const auto &usuario = Escolhido();
    if (usuario && QDir::cleanPath(pastaDestino.texto()) == usuario->pasta) {
        // The trust mark lives in the metadata of the user who sets it: this run is not theirs.
        GravaLancadorDoUsuario(*usuario, nomeArquivo, conteudo.toUtf8());
        return;
    }
    errno = 0;
    if (!QDir().mkpath(pastaDestino.texto()))
        LevantaErroSistema(QStringLiteral("criar a pasta"), pastaDestino.exibido(),
                           errno ? errno : EIO);
    const CaminhoLocal caminho = pastaDestino / nomeArquivo;
    GravaArquivo(caminho, conteudo.toUtf8(), 0755);
    MarcaConfiavel(caminho.texto());
}

} // namespace korva
