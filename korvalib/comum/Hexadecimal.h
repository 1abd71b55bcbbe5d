#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvalib {

// Appends a byte as two upper-case hexadecimal digits, high nibble first.
void AcrescentaHex(std::string &texto, unsigned char byte);

// Bytes as upper-case hexadecimal text, two digits a byte, high nibble first.
std::string ParaHex(std::string_view bytes);

// The bytes of upper-case hexadecimal text as ParaHex writes it; nothing for text of odd length
// or with any other character (lower-case digits included).
std::optional<std::string> DeHex(std::string_view texto);

} // namespace korvalib
