#pragma once

#include "platform/CaminhoInterno.h"
#include "platform/Erro.h"

#include <QString>

#include <memory>
#include <optional>

namespace korva::instalador {

// Where a path read from the record is acted on: never its text on the host, always a folder
// held open and a path inside it, so that no link and no ".." in the text leads out.

// A recorded path that names nothing the run may act on: outside the system folder, two files
// that differ only in letter case, a launcher outside its owner's desktop or of a user this run
// may not touch. The message says why, in Portuguese.
class ErroLocalRegistrado : public korva::Erro {
public:
    using Erro::Erro;
};

struct LocalRegistrado {
    enum class Tipo {
        Sistema,       // a file inside the system folder
        Programa,      // the one file recorded in the program's own folder (the database driver)
        OutroPrograma, // that file beside another copy of the program: no run acts on it
        Atalho,        // a launcher inside the desktop of the user who owns that desktop
    };
    Tipo tipo;
    std::shared_ptr<const korva::PastaAberta> pasta; // none for OutroPrograma
    korva::CaminhoInterno interno; // letter case resolved the Windows way inside the system folder
    QString caminho;               // as shown: the Windows path, or the launcher's host path
};

// The recorded paths of one installation, resolved beneath its system folder.
class LocaisRegistrados {
public:
    // Opens the system folder from its drive's root without following a link (raises what
    // korva::PastaAberta::DaUnidade raises).
    explicit LocaisRegistrados(const korva::CaminhoWindows &pastaSistema);

    const korva::PastaAberta &Sistema() const { return *sistema; }
    // Where a path lies, as the record stores it (its text is untrusted until this answers);
    // raises ErroLocalRegistrado.
    LocalRegistrado De(const QString &registrado) const;

private:
    // The path inside the system folder, its letter case resolved; raises ErroLocalRegistrado
    // when two entries match it without case.
    korva::CaminhoInterno Resolvido(const korva::CaminhoInterno &interno) const;
    LocalRegistrado Atalho(const QString &registrado) const;

    std::shared_ptr<const korva::PastaAberta> sistema;
};

} // namespace korva::instalador
