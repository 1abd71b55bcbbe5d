#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace korva::teste {

// Runs the openssl command with `entrada` on its standard input and answers its standard
// output; nothing when it fails.
std::optional<QByteArray> Openssl(const QStringList &argumentos, const QByteArray &entrada = {});

// 60000 lines of every length from 0 to 99 with the given line end, about 3 MB: many pieces
// of reading and digesting.
QByteArray MuitasLinhas(const QByteArray &fimDeLinha);

// A 1024-bit RSA key pair made with the openssl command in `pasta`: the private key encrypted
// with `senha` (traditional PEM), and its public half. Nothing when openssl fails.
struct ParDeChaves {
    QString privada;
    QString publica;
};
std::optional<ParDeChaves> GeraParDeChaves(const QString &pasta, const QByteArray &senha);

// What a verifier gets back from an EAD signature (upper-case hexadecimal) with the openssl
// command: the raw RSA public operation of the public key in `chavePublica`, no padding.
// Empty when openssl rejects it.
QByteArray RecuperaBloco(const QByteArray &assinaturaHex, const QString &chavePublica);

// The digest block that an EAD signature covers for `conteudo`: the byte 16, the MD5 of the
// bytes (computed by Qt), zero bytes up to 128.
QByteArray BlocoEsperado(const QByteArray &conteudo);

} // namespace korva::teste
