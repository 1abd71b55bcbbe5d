#pragma once

#include "platform/Caminho.h"
#include "platform/Erro.h"

#include <QString>

namespace korva {

// A module archive that a workstation would not install as it stands.
class ErroArquivoRecusado : public Erro {
public:
    using Erro::Erro;
};

struct ResumoArquivoModulo {
    QString sha256;
    qint64 tamanho = 0;
    qint64 entradas = 0;
};

// Checks a module's archive as the installer takes it, before it is signed or published: a
// readable ZIP whose every file entry is read whole, inflated and checked (declared size, CRC)
// by the installer's own extractor, and no link or special file. Stricter than the installer
// in one respect: every stored name must be a plain relative path (no "." or ".." part, no
// leading separator, no drive letter, no control character), since the installer would
// silently keep only its last name. Answers the archive's SHA-256 and size; raises
// ErroArquivoRecusado saying why.
ResumoArquivoModulo ConfereArquivoModulo(const CaminhoLocal &arquivo);

} // namespace korva
