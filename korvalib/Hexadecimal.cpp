#include "Hexadecimal.h"

namespace korvalib {

void AcrescentaHex(std::string &texto, unsigned char byte) {
    static constexpr char kDigitos[] = "0123456789ABCDEF";
    texto += kDigitos[byte >> 4];
    texto += kDigitos[byte & 0x0F];
}

std::string ParaHex(std::string_view bytes) {
    std::string texto;
    texto.reserve(bytes.size() * 2);
    for (char c : bytes)
        AcrescentaHex(texto, static_cast<unsigned char>(c));
    return texto;
}

} // namespace korvalib
