#pragma once

#include "platform/Erro.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

namespace korva {

// A path text that names no host file: a drive letter that the drive table does not map, a
// path that climbs above its drive's root, a name holding NUL, or a malformed drive table.
class ErroUnidade : public Erro {
public:
    using Erro::Erro;
};

// A path as the user and the system's files write it: "D:\KORVA\FALCIRA\UPDATE", "\" or "/"
// as separators. It names a host file only through the drive table (NoHost in
// platform/Unidades.h). Raises ErroUnidade for a text holding NUL.
class CaminhoWindows {
public:
    CaminhoWindows() = default;
    explicit CaminhoWindows(QString texto);

    const QString &texto() const { return caminho; }
    bool vazio() const { return caminho.isEmpty(); }

    // The name appended after one "\" ("D:\KORVA" / "UPDATE" is "D:\KORVA\UPDATE").
    CaminhoWindows operator/(const QString &nome) const;

    // Windows compares paths without regard to letter case, and "\" and "/" alike.
    friend bool operator==(const CaminhoWindows &a, const CaminhoWindows &b) {
        return a.chave() == b.chave();
    }
    friend size_t qHash(const CaminhoWindows &caminho, size_t semente = 0) {
        return qHash(caminho.chave(), semente);
    }

private:
    QString chave() const;

    QString caminho;
};

// A path on the host's file system, the only form the platform's file routines take. It keeps
// the text the user knows it by (the Windows path it was converted from, else the host path
// itself), which error messages name. Raises ErroUnidade for a text holding NUL.
class CaminhoLocal {
public:
    CaminhoLocal() = default;
    explicit CaminhoLocal(QString host);

    const QString &texto() const { return host; }
    // Encoded for the system calls.
    QByteArray nativo() const;
    // The path as the user knows it, for messages.
    const QString &exibido() const { return comoUsuario; }
    bool vazio() const { return host.isEmpty(); }

    // The name appended after one "/"; a Windows path shown for it gets the name after a "\".
    CaminhoLocal operator/(const QString &nome) const;

    // The same host file, whatever text it is shown by.
    friend bool operator==(const CaminhoLocal &a, const CaminhoLocal &b) {
        return a.host == b.host;
    }
    friend size_t qHash(const CaminhoLocal &caminho, size_t semente = 0) {
        return qHash(caminho.host, semente);
    }

private:
    friend CaminhoLocal NoHost(const CaminhoWindows &caminho);
    CaminhoLocal(QString host, QString comoUsuario);

    QString host;
    QString comoUsuario;
};

} // namespace korva
