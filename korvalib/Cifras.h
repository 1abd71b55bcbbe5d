#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvalib {

// Keyed XOR stream with hexadecimal output, and its inverse. The running key starts as
// `chave` and moves on after each byte by (key + code of the first hex digit of that byte's
// pair) * multiplicador + incremento, modulo 2^32; bits 8 to 15 of it are XORed with the byte.
std::string EncriptaHex(std::string_view texto, std::uint32_t chave, std::uint32_t multiplicador,
                        std::uint32_t incremento);
// One byte per complete pair of characters; a last unpaired character is ignored. A digit
// counts code - 48 for '0' to '9' and code - 55 for any other character.
std::string DecriptaHex(std::string_view texto, std::uint32_t chave, std::uint32_t multiplicador,
                        std::uint32_t incremento);

// Positional shift: byte i (from 1) moves up by (chave AND 255) + i, modulo 256; and back.
std::string DeslocaPosicional(std::string_view texto, std::uint16_t chave);
std::string DesfazDeslocamentoPosicional(std::string_view texto, std::uint16_t chave);

} // namespace korvalib
