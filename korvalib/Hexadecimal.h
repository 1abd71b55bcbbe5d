#pragma once

#include <string>
#include <string_view>

namespace korvalib {

// Appends a byte as two upper-case hexadecimal digits, high nibble first.
void AcrescentaHex(std::string &texto, unsigned char byte);

// Bytes as upper-case hexadecimal text, two digits a byte, high nibble first.
std::string ParaHex(std::string_view bytes);

} // namespace korvalib
