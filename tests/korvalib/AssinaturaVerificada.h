#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::teste {

// Runs the openssl command with `entrada` on its standard input and answers its standard
// output; nothing when it fails.
std::optional<QByteArray> Openssl(const QStringList &argumentos, const QByteArray &entrada = {});

// What a verifier gets back from an EAD signature (upper-case hexadecimal) with the openssl
// command: the raw RSA public operation of the public key in `chavePublica`, no padding.
// Empty when openssl rejects it.
QByteArray RecuperaBloco(const QByteArray &assinaturaHex, const QString &chavePublica);

// The digest block that an EAD signature covers for `conteudo`: the byte 16, the MD5 of the
// bytes (computed by Qt), zero bytes up to 128.
QByteArray BlocoEsperado(const QByteArray &conteudo);

} // namespace korva::teste
