#include "AreaTrabalho.h"

namespace korva {
QString PastaAreaTrabalho() { return QString(); }
bool CriaLancador(const QString &, const QString &, const QString &, const QString &) { return false; }
} // namespace korva
