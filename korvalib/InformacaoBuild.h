#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace korvalib {

// The file version of a host file as "major.minor.release", with ".build" when `modo` is
// "BUILD" in any letter case; "0.0.0" (or "0.0.0.0") when the file has no version.
std::string TextoVersaoArquivo(const QString &caminhoHost, std::string_view modo);

} // namespace korvalib
