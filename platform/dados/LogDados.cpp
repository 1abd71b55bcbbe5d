#include "platform/dados/LogDados.h"

namespace korva {

Q_LOGGING_CATEGORY(logDados, "korva.dados")

} // namespace korva
