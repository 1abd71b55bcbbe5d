/*
 * Signs a block with the raw RSA private-key operation of the EAD key and returns the result as
 * hexadecimal text. Any OpenSSL failure, from creating the context to the signing itself, empties
 * OpenSSL's error queue and raises ErroIntervalo.
 */
#include "korvalib/ead/AssinaturaRsa.h"

#include "korvalib/comum/Erros.h"
#include "korvalib/comum/Hexadecimal.h"
#include "korvalib/ead/ChaveEAD.h"

#include <openssl/err.h>
#include <openssl/rsa.h>

namespace korvalib {

namespace {

[[noreturn]] void FalhaRsa() {
    // Empties OpenSSL's per-thread error queue so that later OpenSSL calls do not find this
    // failure's entries.
    ERR_clear_error();
    throw ErroIntervalo();
}

} // namespace

std::string AssinaRsaMd5(std::string_view bloco) {
    const ChaveOpenSsl chave = CarregaChaveEAD();
    const ContextoChave contexto(EVP_PKEY_CTX_new_from_pkey(nullptr, chave.get(), nullptr));
    if (!contexto || EVP_PKEY_sign_init(contexto.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(contexto.get(), RSA_NO_PADDING) <= 0)
        FalhaRsa();
    const auto *entrada = reinterpret_cast<const unsigned char *>(bloco.data());
    std::size_t tamanho = 0;
    // With a null output buffer the call only reports the output size, which is the modulus length
    // in bytes (128 for a 1024-bit key).
    if (EVP_PKEY_sign(contexto.get(), nullptr, &tamanho, entrada, bloco.size()) <= 0)
        FalhaRsa();
    std::string resultado(tamanho, '\0');
    if (EVP_PKEY_sign(contexto.get(), reinterpret_cast<unsigned char *>(resultado.data()), &tamanho,
                      entrada, bloco.size()) <= 0)
        FalhaRsa();
    // The second call may report fewer bytes than the size query did, so the string is cut to that
    // count.
    resultado.resize(tamanho);
    return ParaHex(resultado);
}

} // namespace korvalib
