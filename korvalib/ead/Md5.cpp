/*
 * Wraps an OpenSSL EVP MD5 context. The constructor initialises it, adiciona feeds it bytes, and
 * finaliza writes the 16-byte digest. Each failure raises ErroExecucao. BlocoDigest places a
 * digest into the 128-byte block that the RSA signature covers.
 */
#include "korvalib/ead/Md5.h"

#include "korvalib/comum/Erros.h"

#include <algorithm>

namespace korvalib {

namespace {

constexpr std::size_t kTamanhoBlocoDigest = 128;
constexpr unsigned char kMarcaBlocoDigest = 16;

[[noreturn]] void FalhaMd5() {
    throw ErroExecucao(QStringLiteral("Falha no cálculo do MD5."));
}

} // namespace

Md5::Md5() : contexto(EVP_MD_CTX_new()) {
    if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_md5(), nullptr) != 1)
        FalhaMd5();
}

void Md5::adiciona(std::string_view dados) {
    if (EVP_DigestUpdate(contexto.get(), dados.data(), dados.size()) != 1)
        FalhaMd5();
}

DigestMd5 Md5::finaliza() {
    DigestMd5 digest{};
    if (EVP_DigestFinal_ex(contexto.get(), digest.data(), nullptr) != 1)
        FalhaMd5();
    return digest;
}

std::string BlocoDigest(const DigestMd5 &digest) {
    // Byte 0 becomes 16 and bytes 1 to 16 take the digest. Bytes 17 to 127 stay zero.
    std::string bloco(kTamanhoBlocoDigest, '\0');
    bloco[0] = char(kMarcaBlocoDigest);
    std::copy(digest.begin(), digest.end(), bloco.begin() + 1);
    return bloco;
}

} // namespace korvalib
