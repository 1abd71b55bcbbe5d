#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <memory>
#include <new>
#include <vector>

namespace korva {

namespace {

// One digest in progress.
class Contexto {
public:
    Contexto() : contexto(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
        if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_sha256(), nullptr) != 1)
            throw std::bad_alloc();
    }
    void adiciona(const void *dados, std::size_t tamanho) {
        EVP_DigestUpdate(contexto.get(), dados, tamanho);
    }
    QString hex() {
        unsigned char resumo[EVP_MAX_MD_SIZE];
        unsigned int tamanho = 0;
        EVP_DigestFinal_ex(contexto.get(), resumo, &tamanho);
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(resumo), int(tamanho)).toHex());
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto;
};

} // namespace

std::optional<QString> Sha256(QIODevice &origem) {
    Contexto contexto;
    std::vector<char> bloco(std::size_t(1) << 20);
    for (;;) {
        const qint64 lidos = origem.read(bloco.data(), qint64(bloco.size()));
        if (lidos < 0)
            return std::nullopt;
        if (lidos == 0)
            return contexto.hex();
        contexto.adiciona(bloco.data(), std::size_t(lidos));
    }
}

QString Sha256(QByteArrayView bytes) {
    Contexto contexto;
    contexto.adiciona(bytes.data(), std::size_t(bytes.size()));
    return contexto.hex();
}

} // namespace korva
