/*
 * Defines category korva.instalador, whose korva. prefix makes LogInstalacao's handler record it.
 */
#include "installer/log/LogInstalador.h"

namespace korva::instalador {

Q_LOGGING_CATEGORY(korvaInstalador, "korva.instalador")

} // namespace korva::instalador
