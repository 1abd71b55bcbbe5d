#pragma once

#include "Erro.h"

#include <QChar>
#include <QList>
#include <QString>

namespace korva {

// One drive letter of the Windows world and the host folder that stands for it.
struct Unidade {
    QChar letra; // upper case
    QString pasta;
};

// A path names a drive letter that the drive table does not map.
class ErroUnidade : public Erro {
public:
    using Erro::Erro;
};

// The drive table, read from KORVA_UNIDADES ("C=/srv/korva/c;D=/mnt/dados"); without it,
// drive C maps to $XDG_DATA_HOME/korva/drive_c (created on first use). In letter order.
QList<Unidade> TabelaUnidades();

// The drive whose host folder holds the current working folder, else the first of the table.
QChar UnidadeInicial();

// Turns a path text into a host path: "C:\KORVA\X" becomes the host folder of drive C followed
// by "/KORVA/X"; "\" and "/" are both separators; a text without a drive letter keeps its own
// meaning on the host. Raises ErroUnidade for a drive letter that has no mapping.
QString CaminhoHost(const QString &caminho);

} // namespace korva
