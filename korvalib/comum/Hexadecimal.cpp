#include "korvalib/comum/Hexadecimal.h"

namespace korvalib {

namespace {

int ValorDigito(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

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

std::optional<std::string> DeHex(std::string_view texto) {
    if (texto.size() % 2 != 0)
        return std::nullopt;
    std::string bytes(texto.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int alto = ValorDigito(texto[2 * i]);
        const int baixo = ValorDigito(texto[2 * i + 1]);
        if (alto < 0 || baixo < 0)
            return std::nullopt;
        bytes[i] = char(alto << 4 | baixo);
    }
    return bytes;
}

} // namespace korvalib
