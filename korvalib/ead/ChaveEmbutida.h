#pragma once

#include <string_view>

namespace korvalib {

// The signing key that the build embedded (the development key of the source tree unless the
// build was given another): its PEM text, and its pass phrase.
std::string_view ChaveEmbutida();
std::string_view SenhaEmbutida();

// The public half of that key (PEM text), which verifies what it signs.
std::string_view ChavePublicaEmbutida();

} // namespace korvalib
