#include "VersaoArquivo.h"

namespace korva {
std::optional<VersaoArquivo> LeVersaoArquivo(const QString &) { return std::nullopt; }
} // namespace korva
