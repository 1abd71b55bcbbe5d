#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

struct evp_md_ctx_st;

namespace korva {

// SHA-256 digests in lower-case hexadecimal, through OpenSSL: about ten times Qt's where the
// processor has SHA instructions, and a module's archive and its files add up to gigabytes.

// Of everything `origem` has left to read, in blocks of 1 MiB; nothing when reading fails (the
// device's errorString() tells why).
std::optional<QString> Sha256(QIODevice &origem);
QString Sha256(QByteArrayView bytes);

// A digest taken piece by piece, for bytes that are seen once (written while they arrive).
class Sha256Continuo {
public:
    Sha256Continuo();
    ~Sha256Continuo();
    Sha256Continuo(Sha256Continuo &&) noexcept;
    Sha256Continuo &operator=(Sha256Continuo &&) noexcept;

    void acrescenta(const void *dados, std::size_t tamanho);
    // The digest of everything added; the object starts again empty.
    QString conclui();

private:
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st *)> contexto;
};

} // namespace korva
