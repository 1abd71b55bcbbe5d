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

// The version of a host file as text: "major.minor.release", followed by ".build" when the mode
// is "BUILD" in any letter case (only the letters a to z are folded); "0.0.0" (or "0.0.0.0")
// when the file has no version information.
QString TextoVersaoArquivo(const QString &caminhoHost, const QString &modo);

} // namespace korva
