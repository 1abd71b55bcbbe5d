#pragma once

#include "platform/Erro.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_pkey_st;

namespace korva {

// A key or a signature that cannot be made, read or used; the message says which and why.
class ErroAssinatura : public Erro {
public:
    using Erro::Erro;
};

// An Ed25519 key through OpenSSL: the private key of a publisher, or a public key that a
// workstation trusts. A public key knows only how to verify.
class ChaveEd25519 {
public:
    static ChaveEd25519 Gera();
    // PEM texts (PKCS#8 private key, SubjectPublicKeyInfo public key); raise ErroAssinatura
    // naming `origem` for anything else (another kind of key, an encrypted private key).
    static ChaveEd25519 LePrivada(QByteArrayView pem, const QString &origem);
    static ChaveEd25519 LePublica(QByteArrayView pem, const QString &origem);

    bool privada() const { return temPrivada; }
    QByteArray PemPrivada() const;
    QByteArray PemPublica() const;
    // The key's identifier: SHA-256 of the public key's DER form, lower-case hexadecimal.
    QString Identificador() const;

    // The 64-byte signature of the message; raises ErroAssinatura for a public key.
    QByteArray Assina(QByteArrayView mensagem) const;
    bool Confere(QByteArrayView mensagem, QByteArrayView assinatura) const;

private:
    ChaveEd25519(std::shared_ptr<evp_pkey_st> chave, bool privada);

    std::shared_ptr<evp_pkey_st> chave;
    bool temPrivada;
};

} // namespace korva
