#pragma once

#include "platform/Caminho.h"

#include <QChar>
#include <QList>
#include <QString>

namespace korva {

// One drive letter of the Windows world and the host folder that stands for it.
struct Unidade {
    QChar letra; // upper case
    QString pasta;
    // The host folder exists; a drive without it is listed but cannot be used.
    bool disponivel = false;
};

// The workstation's drive table, kept by its administrator (the Ansible role writes it).
inline const QString kArquivoTabelaUnidades = QStringLiteral("/etc/korva/unidades");

// The drive table, read from KORVA_UNIDADES ("C=/srv/korva/c;D=/mnt/dados": items of a letter,
// "=" and an absolute host folder, separated by ";"); without it (or with it empty), from the
// workstation's table kArquivoTabelaUnidades (TabelaUnidadesDoArquivo); without either, drive C
// maps to $XDG_DATA_HOME/korva/drive_c (created on first use). In letter order. A folder holding
// ";" or "=" is refused (written back into a table it would change its meaning). A malformed
// table is refused whole: raises ErroUnidade naming the wrong item and the expected form.
QList<Unidade> TabelaUnidades();

// A table file: one item a line ("C=/srv/korva/c"), blank lines and lines starting with "#"
// passed over. Only a regular file owned by root or the running user that no one else may
// write is read; anything else raises ErroUnidade, as a malformed table does. Empty when the
// file does not exist.
QList<Unidade> TabelaUnidadesDoArquivo(const QString &arquivo);

// The drive whose host folder holds the current working folder, else the first available
// drive of the table, else the first drive.
QChar UnidadeInicial();

// THE conversion of a Windows path into a host path: the only way from one to the other.
// "C:\KORVA\X" becomes the host folder of drive C followed by "/KORVA/X"; "\" and "/" are both
// separators; "." and ".." are resolved, and a path that climbs above its drive's root is
// refused. A text without a drive letter keeps its own meaning on the host. The host path is
// shown to the user by the Windows text. Raises ErroUnidade for a drive letter that has no
// mapping or a climb above the root.
CaminhoLocal NoHost(const CaminhoWindows &caminho);

} // namespace korva
