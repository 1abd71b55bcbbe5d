#pragma once

#include <openssl/bio.h>
#include <openssl/evp.h>

#include <memory>

namespace korvalib {

// Owners of OpenSSL objects: each is freed with its own function when its owner goes.
template <auto libera> struct LiberaOpenSsl {
    template <typename T> void operator()(T *objeto) const { libera(objeto); }
};

using Bio = std::unique_ptr<BIO, LiberaOpenSsl<BIO_free>>;
using ChaveOpenSsl = std::unique_ptr<EVP_PKEY, LiberaOpenSsl<EVP_PKEY_free>>;
using ContextoChave = std::unique_ptr<EVP_PKEY_CTX, LiberaOpenSsl<EVP_PKEY_CTX_free>>;
using ContextoDigest = std::unique_ptr<EVP_MD_CTX, LiberaOpenSsl<EVP_MD_CTX_free>>;

} // namespace korvalib
