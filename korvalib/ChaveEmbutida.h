#pragma once

#include <string_view>

namespace korvalib {

// The signing key that the build embedded (the development key of the source tree unless the
// build was given another): its PEM text, and its pass phrase.
std::string_view ChaveEmbutida();
std::string_view SenhaEmbutida();

} // namespace korvalib
