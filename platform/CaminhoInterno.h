#pragma once

#include "platform/Caminho.h"
#include "platform/Descritor.h"
#include "platform/Erro.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace korva {

// A text that names no path inside a folder (empty, absolute, with a drive letter, "." or "..",
// NUL, a name too long), or a folder that cannot be reached without following a link.
class ErroCaminhoInterno : public Erro {
public:
    explicit ErroCaminhoInterno(const QString &mensagem, int codigo = 0)
        : Erro(mensagem), codigo(codigo) {}
    // The errno of a folder that could not be opened (ENOENT: it does not exist); 0 otherwise.
    const int codigo;
};

// A path inside a folder, as read from a file the run did not write itself (a record, a
// journal): names below the folder, never a host path. "\" and "/" both separate names, as the
// drive table takes them; empty names are passed over.
class CaminhoInterno {
public:
    // Raises ErroCaminhoInterno for a text that names nothing inside a folder.
    explicit CaminhoInterno(const QString &texto);
    // Nothing instead of the error.
    static std::optional<CaminhoInterno> De(const QString &texto);

    const QStringList &nomes() const { return partes; }
    const QString &nome() const { return partes.back(); }
    // The names joined with "\", as the Windows path's tail.
    QString texto() const { return partes.join('\\'); }
    // The folder that holds it inside the same folder; nothing for a name of the folder itself.
    std::optional<CaminhoInterno> pai() const;
    // The same path with the name given appended to its last name ("X\a.dll" + ".korva-anterior").
    CaminhoInterno comSufixo(const QString &sufixo) const;
    CaminhoInterno operator/(const QString &nome) const;

    friend bool operator==(const CaminhoInterno &, const CaminhoInterno &) = default;

private:
    explicit CaminhoInterno(QStringList nomes) : partes(std::move(nomes)) {}
    QStringList partes;
};

// The tail of a Windows path below a folder ("D:\KORVA\FALCIRA\X\a.dll" below
// "D:\KORVA\FALCIRA" is "X\a.dll"), compared without regard to case or separator kind, as
// Windows compares; nothing when the path is not below the folder or names nothing inside it.
std::optional<CaminhoInterno> Abaixo(const CaminhoWindows &pasta, const CaminhoWindows &caminho);

// What resolving a path the Windows way inside a folder found.
enum class Resolucao {
    Existe,    // every name matched an entry (exactly, else the one entry equal without case)
    NaoExiste, // some name matched no entry: the path names what the run may create
    Ambigua,   // two entries equal without case and none exactly: the path names no one file
};

// A folder held by an O_DIRECTORY descriptor: every call on a path inside it resolves beneath
// it without following any link (openat2 RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS |
// RESOLVE_NO_MAGICLINKS; where the kernel refuses openat2, one folder at a time with
// O_NOFOLLOW | O_DIRECTORY), whatever the text says. Shown to the user by its Windows path.
// Calls that answer an int give 0 or the errno.
class PastaAberta {
public:
    // The folder a Windows path names, reached from its drive's root (the host folder of the
    // drive table, trusted as the administrator set it) down one folder at a time, never
    // through a link. Raises ErroUnidade for a drive without a mapping, ErroLinkNoCaminho for a
    // link on the way (naming the Windows path that holds it), korva::Erro for another failure.
    static PastaAberta DaUnidade(const CaminhoWindows &pasta);
    // The same walk over the part of the path that exists, for a run about to make the rest:
    // raises ErroLinkNoCaminho for a link on the way, nothing else.
    static void RecusaLinkNoCaminho(const CaminhoWindows &pasta);
    // A host folder the run trusts as a whole (the program's own folder, a user's desktop whose
    // path the system gives), opened with O_NOFOLLOW on its last name.
    static PastaAberta DoHost(const CaminhoLocal &pasta);

    int fd() const { return descritor.fd(); }
    const CaminhoWindows &exibida() const { return caminho; }
    // The Windows path of a path inside, for messages.
    CaminhoWindows Exibe(const CaminhoInterno &interno) const;

    // Opens a path inside with the flags (O_NOFOLLOW, O_CLOEXEC always added): an invalid
    // Descritor and errno set when it cannot.
    Descritor Abre(const CaminhoInterno &interno, int flags, mode_t modo = 0) const;
    // Opens a file inside for reading without blocking (O_NONBLOCK): a regular file only
    // (EINVAL for a FIFO, device, socket or folder; ELOOP for a link). The file's status in
    // dados when given.
    Descritor AbreLeitura(const CaminhoInterno &interno, struct stat *dados = nullptr) const;
    // A folder inside; raises korva::Erro (ELOOP for a link) when it cannot be opened.
    PastaAberta AbrePasta(const CaminhoInterno &interno) const;
    // The status of the entry itself (a link is not followed).
    int Estado(const CaminhoInterno &interno, struct stat &dados) const;
    int CriaPasta(const CaminhoInterno &interno, mode_t modo = 0755) const;
    int Apaga(const CaminhoInterno &interno) const;
    int ApagaPasta(const CaminhoInterno &interno) const;
    int Renomeia(const CaminhoInterno &de, const CaminhoInterno &para) const;
    // The names of the folder's entries, "." and ".." left out.
    QStringList Entradas() const;

    // The path the Windows way: each name the existing entry that matches it exactly, else the
    // one entry equal to it without case; a name that matches none is kept as given.
    Resolucao Resolve(const CaminhoInterno &interno, CaminhoInterno &resolvido) const;

private:
    PastaAberta(Descritor descritor, CaminhoWindows caminho)
        : descritor(std::move(descritor)), caminho(std::move(caminho)) {}
    // The folder holding a path inside (the folder itself for a single name), or an invalid
    // descriptor with errno set.
    Descritor Pai(const CaminhoInterno &interno) const;

    Descritor descritor;
    CaminhoWindows caminho;
};

// A link met on the way to a folder: the Windows path that holds it.
class ErroLinkNoCaminho : public Erro {
public:
    ErroLinkNoCaminho(const QString &mensagem, CaminhoWindows link)
        : Erro(mensagem), link(std::move(link)) {}
    const CaminhoWindows link;
};

// For the tests: whether openat2 is tried first (true by default); false walks one folder at
// a time, as on a kernel that refuses openat2.
void UsaOpenat2(bool usa);

} // namespace korva
