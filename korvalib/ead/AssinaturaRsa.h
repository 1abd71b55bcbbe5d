#pragma once

#include <string>
#include <string_view>

namespace korvalib {

// The raw RSA private-key operation of the EAD signing key (no padding) applied to `bloco`, as
// upper-case hexadecimal text. Raises ErroChave when the key cannot be read, ErroIntervalo when
// the operation fails (a block not exactly as long as the key's modulus, or not below it).
std::string AssinaRsaMd5(std::string_view bloco);

} // namespace korvalib
