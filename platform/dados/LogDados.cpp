#include "LogDados.h"

Q_LOGGING_CATEGORY(logDados, "korva.dados")
