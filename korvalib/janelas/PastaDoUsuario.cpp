/*
 * Keeps a private per-user folder open by descriptor and does file work relative to that
 * descriptor. The constructor can create the folder, opens it without following a final link,
 * requires it to be a directory owned by the effective user, and sets its mode to 0700. The later
 * members (except arquivo, which only joins path text) work through fstatat, openat, renameat and
 * unlinkat on the held descriptor, so replacing the path afterwards does not redirect them. Reads
 * accept only regular, user-owned files with mode 0600 within a size limit, and writes go to a
 * unique temporary file that is synced and then renamed over the target.
 */
#include "korvalib/janelas/PastaDoUsuario.h"

#include "platform/Erro.h"
#include "platform/ErroSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalib {

namespace {

// Names are passed to the system calls in the encoding QFile uses for file names.
QByteArray Nome(const QString &nome) {
    return QFile::encodeName(nome);
}

// A name that stays inside the folder: no separator, not "." nor "..".
bool NomeSimples(const QString &nome) {
    // For example, 'a.txt' passes, while 'sub/a.txt', '.', '..' and the empty name are refused.
    return !nome.isEmpty() && !nome.contains('/') && nome != QStringLiteral(".") &&
           nome != QStringLiteral("..");
}

// Owns one descriptor and closes it on scope exit unless solta hands it over. It cannot be copied,
// so each descriptor is closed exactly once.
class Descritor {
public:
    explicit Descritor(int fd) : fd(fd) {}
    ~Descritor() {
        if (fd >= 0)
            ::close(fd);
    }
    Descritor(const Descritor &) = delete;
    Descritor &operator=(const Descritor &) = delete;
    int get() const { return fd; }
    int solta() { return std::exchange(fd, -1); }

private:
    int fd;
};

} // namespace

bool PastaDoUsuario::Existe(const QString &caminho) {
    // lstat counts a link, even a dangling one, as existing. Any failure of the call, not only a
    // missing path, answers false.
    struct stat dados {};
    return ::lstat(Nome(caminho).constData(), &dados) == 0;
}

PastaDoUsuario::PastaDoUsuario(const QString &caminho, Abertura abertura) : local(caminho) {
    const QFileInfo info(caminho);
    if (abertura == Abertura::Cria) {
        // The parent path is created with mkpath and the folder itself with mkdir 0700, which the
        // umask can only narrow. An existing folder (EEXIST) is accepted and checked below.
        if (!QDir().mkpath(info.absolutePath()))
            korva::LevantaErroSistema(QStringLiteral("criar a pasta"), info.absolutePath(), errno);
        if (::mkdir(Nome(caminho).constData(), 0700) != 0 && errno != EEXIST)
            korva::LevantaErroSistema(QStringLiteral("criar a pasta"), caminho, errno);
    }
    Descritor fd(
        ::open(Nome(caminho).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0 && (errno == ELOOP || errno == ENOTDIR))
        throw korva::Erro(
            QStringLiteral("\"%1\" é um link ou não é uma pasta; nada é feito nele.").arg(caminho));
    if (fd.get() < 0)
        korva::LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
    struct stat dados {};
    if (::fstat(fd.get(), &dados) != 0)
        korva::LevantaErroSistema(QStringLiteral("abrir a pasta"), caminho, errno);
    // Type and owner are checked on the opened descriptor instead of the path, so the folder that
    // was checked is the one that is kept.
    if (!S_ISDIR(dados.st_mode) || dados.st_uid != ::geteuid())
        throw korva::Erro(
            QStringLiteral("A pasta \"%1\" não pertence ao usuário; nada é feito nela.")
                .arg(caminho));
    // Only the permission bits are compared. A folder already at 0700 is left alone, and any other
    // mode, such as 0755, is narrowed.
    if ((dados.st_mode & 07777) != 0700 && ::fchmod(fd.get(), 0700) != 0)
        korva::LevantaErroSistema(QStringLiteral("proteger a pasta"), caminho, errno);
    // The descriptor leaves the guard only after every check has passed; a throw above closes it.
    descritor = fd.solta();
}

PastaDoUsuario::~PastaDoUsuario() {
    if (descritor >= 0)
        ::close(descritor);
}

QString PastaDoUsuario::arquivo(const QString &nome) const {
    // This only joins text. It neither checks nome nor uses the descriptor.
    return QDir(local).filePath(nome);
}

QStringList PastaDoUsuario::arquivos(const QString &sufixo) const {
    QStringList nomes;
    // closedir also closes the descriptor its DIR wraps, so a duplicate is listed and the held
    // descriptor stays open.
    const int copia = ::fcntl(descritor, F_DUPFD_CLOEXEC, 0);
    DIR *lista = copia >= 0 ? ::fdopendir(copia) : nullptr;
    // When the folder cannot be listed, an empty list is answered instead of throwing.
    if (!lista) {
        if (copia >= 0)
            ::close(copia);
        return nomes;
    }
    ::rewinddir(lista);
    // The duplicate shares the read position with the held descriptor, so the listing is rewound
    // first to begin at the first entry.
    while (const dirent *entrada = ::readdir(lista)) {
        const QString nome = QFile::decodeName(entrada->d_name);
        struct stat dados {};
        // An entry is kept when its name ends with sufixo and the entry itself, not a link target,
        // is a regular file. An empty sufixo matches every regular file.
        if (nome.endsWith(sufixo) &&
            ::fstatat(descritor, entrada->d_name, &dados, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(dados.st_mode))
            nomes << nome;
    }
    ::closedir(lista);
    // The names are sorted, so the order does not depend on the directory's own order.
    nomes.sort();
    return nomes;
}

qint64 PastaDoUsuario::tamanho(const QString &nome) const {
    struct stat dados {};
    // Answers -1 for a bad name, a missing entry, a link or anything that is not a regular file;
    // otherwise the size in bytes.
    return NomeSimples(nome) &&
                   ::fstatat(descritor, Nome(nome).constData(), &dados, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISREG(dados.st_mode)
               ? qint64(dados.st_size)
               : -1;
}

bool PastaDoUsuario::ehProprio(const QString &nome) const {
    struct stat dados {};
    // Applies the same checks as tamanho and also requires ownership by the effective user.
    return NomeSimples(nome) &&
           ::fstatat(descritor, Nome(nome).constData(), &dados, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(dados.st_mode) && dados.st_uid == ::geteuid();
}

// Answers the bytes, or nullopt with the reason written to *motivo when motivo is given.
std::optional<QByteArray> PastaDoUsuario::leProprio(const QString &nome, qint64 limite,
                                                    QString *motivo) const {
    const auto recusa = [&](const QString &texto) -> std::optional<QByteArray> {
        if (motivo)
            *motivo = texto;
        return std::nullopt;
    };
    if (!NomeSimples(nome))
        return recusa(QStringLiteral("nome inválido"));
    // O_NONBLOCK keeps the open from waiting on a FIFO, which is then refused as not a regular
    // file. O_NOFOLLOW turns a link into ELOOP.
    Descritor fd(::openat(descritor, Nome(nome).constData(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return recusa(errno == ELOOP ? QStringLiteral("é um link")
                                     : korva::MotivoErroSistema(errno));
    struct stat dados {};
    if (::fstat(fd.get(), &dados) != 0)
        return recusa(korva::MotivoErroSistema(errno));
    if (!S_ISREG(dados.st_mode))
        return recusa(QStringLiteral("não é um arquivo"));
    if (dados.st_uid != ::geteuid())
        return recusa(QStringLiteral("pertence a outro usuário (%1)").arg(dados.st_uid));
    // The mode must be exactly 0600; a file at 0644 is refused with 'modo 644, não 600'.
    if ((dados.st_mode & 07777) != 0600)
        return recusa(QStringLiteral("modo %1, não 600").arg(dados.st_mode & 07777, 0, 8));
    // The size is checked before any allocation, and a file exactly at limite is still read.
    if (dados.st_size > limite)
        return recusa(QStringLiteral("%1 bytes, acima do limite").arg(dados.st_size));
    QByteArray conteudo(qsizetype(dados.st_size), Qt::Uninitialized);
    qsizetype lidos = 0;
    // Reading stops when the buffer is full or at end of file. A file that shrank after fstat is
    // cut to what was read, and one that grew is read only up to the size fstat gave.
    while (lidos < conteudo.size()) {
        const ssize_t n =
            ::read(fd.get(), conteudo.data() + lidos, size_t(conteudo.size() - lidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return recusa(korva::MotivoErroSistema(errno));
        if (n == 0)
            break;
        lidos += n;
    }
    conteudo.truncate(lidos);
    return conteudo;
}

void PastaDoUsuario::grava(const QString &nome, const QByteArray &conteudo) const {
    // The temporary name is the target name hidden behind a leading dot, plus a random
    // 32-hex-digit UUID and '.tmp', so two writes of the same name use different temporaries.
    const QString temporario =
        QStringLiteral(".%1.%2.tmp").arg(nome, QUuid::createUuid().toString(QUuid::Id128));
    const QByteArray nomeTemporario = Nome(temporario);
    // O_EXCL refuses an existing name, so a file or link already at the temporary name is never
    // written through.
    Descritor fd(::openat(descritor, nomeTemporario.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        korva::LevantaErroSistema(QStringLiteral("gravar"), arquivo(nome), errno);
    qsizetype escritos = 0;
    // fchmod sets exactly 0600 regardless of the umask. A failure here goes to the same cleanup as
    // a write error.
    int erro = ::fchmod(fd.get(), 0600) == 0 ? 0 : errno;
    while (erro == 0 && escritos < conteudo.size()) {
        const ssize_t n =
            ::write(fd.get(), conteudo.constData() + escritos, size_t(conteudo.size() - escritos));
        // An interrupted write is retried, and any other error ends the loop.
        if (n < 0 && errno != EINTR)
            erro = errno;
        else if (n > 0)
            escritos += n;
    }
    // The data is flushed before the rename, so the target name only ever points at flushed
    // content.
    if (erro == 0 && ::fdatasync(fd.get()) != 0)
        erro = errno;
    // The descriptor is taken out of the guard so that a failing close is reported too; after
    // this, the guard holds -1.
    if (erro == 0 && ::close(fd.solta()) != 0)
        erro = errno;
    // renameat replaces the target in one step, so readers see either the old content or the new,
    // never part of it.
    if (erro == 0 &&
        ::renameat(descritor, nomeTemporario.constData(), descritor, Nome(nome).constData()) != 0)
        erro = errno;
    // On any failure, the temporary is unlinked before the error is raised, and the result of that
    // unlink is not checked.
    if (erro != 0) {
        ::unlinkat(descritor, nomeTemporario.constData(), 0);
        korva::LevantaErroSistema(QStringLiteral("gravar"), arquivo(nome), erro);
    }
}

bool PastaDoUsuario::renomeia(const QString &de, const QString &para) const {
    if (!NomeSimples(de) || !NomeSimples(para)) {
        // A bad name sets errno to EINVAL, so callers can read errno the same way as after a
        // failed system call.
        errno = EINVAL;
        return false;
    }
    return ::renameat(descritor, Nome(de).constData(), descritor, Nome(para).constData()) == 0;
}

bool PastaDoUsuario::remove(const QString &nome) const {
    if (!NomeSimples(nome)) {
        errno = EINVAL;
        return false;
    }
    // unlinkat with flags 0 removes files and links but not folders.
    return ::unlinkat(descritor, Nome(nome).constData(), 0) == 0;
}

} // namespace korvalib
