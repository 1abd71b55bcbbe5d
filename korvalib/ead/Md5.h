#pragma once

#include "korvalib/ead/OpenSsl.h"

#include <array>
#include <string>
#include <string_view>

namespace korvalib {

using DigestMd5 = std::array<unsigned char, 16>;

// MD5 (RFC 1321) of data given in pieces.
class Md5 {
public:
    Md5();
    void adiciona(std::string_view dados);
    DigestMd5 finaliza();

private:
    ContextoDigest contexto;
};

// The digest block that the signature covers: the byte 16, the 16 digest bytes, then zero
// bytes up to 128 bytes.
std::string BlocoDigest(const DigestMd5 &digest);

} // namespace korvalib
