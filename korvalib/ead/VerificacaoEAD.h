#pragma once

#include "platform/Caminho.h"

#include <QString>

namespace korvalib {

// What the check of a signed text file found. The values are those of the library's boundary.
enum class ResultadoEAD {
    Valido = 0,
    AssinaturaInvalida = 1, // an EAD line that does not verify, or that is malformed
    SemLinhaEAD = 2,        // the last line does not begin with "EAD"
    Ilegivel = 3,           // the file cannot be read
    ChaveIlegivel = 4,      // the public key cannot be read
};

struct VerificacaoEAD {
    ResultadoEAD resultado;
    QString motivo; // why it is not valid, in Portuguese; empty when valid
};

// Checks the EAD line that closes a signed text file: the last line must be "EAD" followed by
// the signature in upper-case hexadecimal (two digits for each byte of the key's modulus) and
// CR LF, and the raw RSA public operation of the key (no padding) must give back the digest
// block of every byte before that line. `chavePublicaHost` names a PEM file holding an RSA
// public key; empty, the public half of the key the build embedded is used. The file is read
// up to the size it had when the check began.
VerificacaoEAD VerificaArquivoEAD(const korva::CaminhoLocal &caminhoHost,
                                  const korva::CaminhoLocal &chavePublicaHost);

// The same for the names as the library's boundary gives them (Windows-1252 texts that may
// hold a NUL byte): a key name that cannot name a file answers ChaveIlegivel, a file name
// Ilegivel, each with its reason.
VerificacaoEAD VerificaArquivoEAD(const char *nomeArquivo, const char *chavePublica);

} // namespace korvalib
