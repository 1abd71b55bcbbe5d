#pragma once

#include <QString>

#include <functional>
#include <string_view>

namespace korvalib {

enum class Acesso {
    // Holds an exclusive advisory lock (flock) while reading, taken without waiting: the
    // read fails while another holder has a lock on the file.
    Exclusivo,
    Compartilhado,
};

// Reads a regular host file from its first byte to its end in large chunks and hands each
// chunk to `consome`. Raises ErroExecucao when the file cannot be opened (missing, not a
// regular file, locked) or read.
void PercorreArquivo(const QString &caminhoHost, Acesso acesso,
                     const std::function<void(std::string_view)> &consome);

} // namespace korvalib
