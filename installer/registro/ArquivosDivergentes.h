#pragma once

#include "installer/registro/LocalRegistrado.h"
#include "installer/registro/RegistroInstalacao.h"

#include <QList>
#include <QString>

#include <optional>

namespace korva::instalador {

// The recorded files of an installation set against the disk: what a repair writes again and
// what a preflight lists. Entries name files as the record stores them: Windows path texts (a
// launcher's is a host path).

// Every recorded file: those of the record's list with their size and hash, then the modules'
// files and launchers that the list lacks (without a hash: only their presence counts).
QList<ArquivoRegistrado> ArquivosRegistrados(const korva::CaminhoWindows &pastaSistema,
                                             const RegistroInstalacao &registro);

// A recorded file that differs from the disk.
struct ArquivoDivergente {
    // NaoComum: a link, FIFO, device, socket or folder in its place, never replaced.
    enum class Estado { Ausente, Alterado, NaoComum, Ilegivel };
    QString caminho;
    Estado estado = Estado::Alterado;
    QString motivo; // in Portuguese: "ausente", "alterado", or why it could not be read
};

// The recorded file at its place beneath its folder (LocaisRegistrados) against the record:
// nothing when it matches. A path that names no place the run may act on, or two files equal
// without case, is Ilegivel with the reason.
std::optional<ArquivoDivergente> ConfereArquivo(const LocaisRegistrados &locais,
                                                const ArquivoRegistrado &registrado);

// The recorded files that are missing, hold other bytes than the record says, or cannot be
// read. Raises what LocaisRegistrados raises when the system folder cannot be reached. A file
// is opened without following a link and without blocking and must be a regular
// file (anything else in its place is "alterado"); it is read at most to its recorded size and
// one byte more. A configuration file (*.INI) that is present counts as intact: an
// administrator may edit it (logged).
QList<ArquivoDivergente> ArquivosDivergentes(const korva::CaminhoWindows &pastaSistema,
                                             const RegistroInstalacao &registro);

} // namespace korva::instalador
