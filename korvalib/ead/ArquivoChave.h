#pragma once

#include "platform/Caminho.h"

#include <QString>

#include <string>

namespace korvalib {

// The PEM text of a key file named by the caller or a setting. Only a regular file is read,
// opened without waiting (a FIFO, a device or a folder is refused at once), and only when it
// holds at most 64 KiB: a PEM key is a few hundred bytes. Raises ErroExecucao naming the file
// otherwise; `tipo` ("pública", "privada") says which key the file was meant to hold.
std::string LeArquivoChave(const korva::CaminhoLocal &caminhoHost, const QString &tipo);

} // namespace korvalib
