#pragma once

#include "tests/support/PastaTemporaria.h"

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace korva::teste {

// A throw-away system user whose home is <pasta>/casa (made and given to them), removed with
// the object; launchers go back to the running user's desktop then. Only root makes one (with
// useradd); valido() is false elsewhere.
class UsuarioDeTeste {
public:
    explicit UsuarioDeTeste(const PastaTemporaria &pasta);
    ~UsuarioDeTeste();
    UsuarioDeTeste(const UsuarioDeTeste &) = delete;
    UsuarioDeTeste &operator=(const UsuarioDeTeste &) = delete;

    bool valido() const { return criado; }
    // Makes a folder below the home (and those above it), belonging to the user.
    void pasta(const QString &relativa) const;
    // Writes a file below the home, belonging to the user.
    void grava(const QString &relativa, const QByteArray &conteudo) const;

    const QString nome;
    const QString home;
    uid_t uid = 0;
    gid_t gid = 0;

private:
    bool criado = false;
};

} // namespace korva::teste
