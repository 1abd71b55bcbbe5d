#include "platform/Sha256.h"

#include <openssl/evp.h>

#include <new>
#include <vector>

namespace korva {

Sha256Continuo::Sha256Continuo() : contexto(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {
    if (!contexto || EVP_DigestInit_ex(contexto.get(), EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256Continuo::~Sha256Continuo() = default;
Sha256Continuo::Sha256Continuo(Sha256Continuo &&) noexcept = default;
Sha256Continuo &Sha256Continuo::operator=(Sha256Continuo &&) noexcept = default;

void Sha256Continuo::acrescenta(const void *dados, std::size_t tamanho) {
    EVP_DigestUpdate(contexto.get(), dados, tamanho);
}

QString Sha256Continuo::conclui() {
    unsigned char resumo[EVP_MAX_MD_SIZE];
    unsigned int tamanho = 0;
    EVP_DigestFinal_ex(contexto.get(), resumo, &tamanho);
    EVP_DigestInit_ex(contexto.get(), EVP_sha256(), nullptr);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(resumo), int(tamanho)).toHex());
}

std::optional<QString> Sha256(QIODevice &origem) {
    Sha256Continuo contexto;
    std::vector<char> bloco(std::size_t(1) << 20);
    for (;;) {
        const qint64 lidos = origem.read(bloco.data(), qint64(bloco.size()));
        if (lidos < 0)
            return std::nullopt;
        if (lidos == 0)
            return contexto.conclui();
        contexto.acrescenta(bloco.data(), std::size_t(lidos));
    }
}

QString Sha256(QByteArrayView bytes) {
    Sha256Continuo contexto;
    contexto.acrescenta(bytes.data(), std::size_t(bytes.size()));
    return contexto.conclui();
}

} // namespace korva
