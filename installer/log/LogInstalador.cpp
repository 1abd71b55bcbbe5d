#include "installer/log/LogInstalador.h"

Q_LOGGING_CATEGORY(korvaInstalador, "korva.instalador")
