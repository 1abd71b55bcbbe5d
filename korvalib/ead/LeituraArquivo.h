#pragma once

#include "platform/Caminho.h"

#include <cstddef>
#include <functional>
#include <optional>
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

// The whole of a regular host file that held at most `limite` bytes when it was opened, or
// nothing when it held more (none of it is then read). Opened as PercorreArquivo opens it, with
// shared access, and raises as it does.
std::optional<std::string> LeArquivoLimitado(const korva::CaminhoLocal &caminhoHost,
                                             std::size_t limite);

} // namespace korvalib
