#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace korva {

// The four 16-bit numbers of a file's fixed version information (VS_FIXEDFILEINFO):
// major and minor from the most significant 32 bits, release and build from the least.
struct VersaoArquivo {
    std::uint16_t principal = 0;
    std::uint16_t secundaria = 0;
    std::uint16_t revisao = 0;
    std::uint16_t build = 0;
};

// Reads the fixed version information of a host file: the version resource of a Windows PE
// file, or the version section that the build puts into our own ELF binaries
// (korva_secao_versao in CMake). Nothing when the file is missing, unreadable or has none.
std::optional<VersaoArquivo> LeVersaoArquivo(const QString &caminhoHost);

} // namespace korva
