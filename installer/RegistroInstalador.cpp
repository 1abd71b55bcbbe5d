#include "installer/RegistroInstalador.h"

Q_LOGGING_CATEGORY(korvaInstalador, "korva.instalador")
