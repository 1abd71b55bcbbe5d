#pragma once

#include <QString>

namespace korva::instalador {

// Whether a file name in the system folder is one of the installer's own state, in any letter
// case: the record and the journal (KORVA_INSTALACAO.*), a kept copy (*.korva-anterior), a
// module extraction's hidden file (.korva-*) or a writer's fresh file (.<name>.<letters and
// digits>). Nothing from outside (a module's archive) may take such a name.
bool NomeReservado(const QString &nome);

} // namespace korva::instalador
