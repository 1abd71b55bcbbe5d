#pragma once

#include "platform/Caminho.h"
#include "platform/assinatura/ChaveEd25519.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The signature of a module's archive. Its file (ARQUIVO.ZIP.assinatura) holds four lines,
// each ending in LF:
//   KORVA-ASSINATURA-MODULO 1
//   <key identifier: SHA-256 of the public key's DER form, 64 lower-case hex digits>
//   <SHA-256 of the archive, 64 lower-case hex digits>
//   <base64 Ed25519 signature of the first three lines, their line ends included>
namespace korva {

// The largest signature file read: its four lines take 245 bytes.
constexpr qint64 kTamanhoMaximoAssinatura = 1024;

struct AssinaturaModulo {
    QString idChave;
    QString sha256;
    QByteArray assinatura; // the 64 bytes of the Ed25519 signature

    // The first three lines, which the signature covers.
    QByteArray Mensagem() const;
    // The whole file.
    QByteArray Texto() const;
};

// Signs the SHA-256 of an archive with a private key.
AssinaturaModulo AssinaModulo(const ChaveEd25519 &privada, const QString &sha256);

// Reads the four lines exactly as written above, nothing before, between or after them;
// raises ErroAssinatura saying what is wrong.
AssinaturaModulo LeAssinaturaModulo(QByteArrayView texto);
// The same of a file (a regular file of at most kTamanhoMaximoAssinatura bytes, opened without
// blocking); raises Erro naming it.
AssinaturaModulo LeArquivoAssinatura(const CaminhoLocal &arquivo);

// Whether a text is a SHA-256 or key identifier as the file writes them.
bool HexadecimalSha256(QStringView texto);

} // namespace korva
