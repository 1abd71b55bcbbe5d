#pragma once

#include "platform/Caminho.h"

#include <functional>
#include <string>

namespace korvalib {

enum class Acesso {
    // Holds an exclusive advisory lock (flock) while reading, taken without waiting: the
    // read fails while another holder has a lock on the file.
    Exclusivo,
    Compartilhado,
};

// Takes a chunk read and answers a buffer for the next read: the same one, or another whose
// contents are no longer needed (so a chunk may be kept while the file is read on).
using ConsomeBloco = std::function<std::string(std::string bloco)>;

// Reads a regular host file from its first byte to its end in large chunks and hands each
// chunk to `consome`. The end is where the file ended when it was opened: bytes that another
// program appends meanwhile are not read (a file that shrinks ends earlier). Raises ErroExecucao
// when the file cannot be opened (missing, not a regular file, locked) or read.
void PercorreArquivo(const korva::CaminhoLocal &caminhoHost, Acesso acesso,
                     const ConsomeBloco &consome);

} // namespace korvalib
