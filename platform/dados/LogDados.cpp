#include "platform/dados/LogDados.h"

Q_LOGGING_CATEGORY(logDados, "korva.dados")
