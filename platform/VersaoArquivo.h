#pragma once

#include "platform/Caminho.h"

#include <QMap>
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

// The version information of a file: its fixed numbers and the version texts of its first
// string table (key to value: "CompanyName", "FileDescription", "FileVersion", "InternalName",
// "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName", "ProductVersion",
// as far as the file has them), with the table's name (language and code page in hexadecimal,
// "041604E4" for Portuguese (Brazil), Windows-1252). A file without texts has an empty table.
struct InformacaoVersao {
    VersaoArquivo numeros;
    QString tabela;
    QMap<QString, QString> textos;
};

// Reads the version information of a host file: the version resource of a Windows PE file, or
// the version section that the build puts into our own ELF binaries (korva_secao_versao in
// CMake), which holds the same VS_VERSIONINFO block. Nothing when the file is missing,
// unreadable or has none.
std::optional<InformacaoVersao> LeInformacaoVersao(const CaminhoLocal &caminho);

// Reads the fixed version information of a host file: the version resource of a Windows PE
// file, or the version section that the build puts into our own ELF binaries
// (korva_secao_versao in CMake). Nothing when the file is missing, unreadable or has none.
std::optional<VersaoArquivo> LeVersaoArquivo(const CaminhoLocal &caminho);

// The version of a host file as text: "major.minor.release", followed by ".build" when the mode
// is "BUILD" in any letter case (only the letters a to z are folded); "0.0.0" (or "0.0.0.0")
// when the file has no version information.
QString TextoVersaoArquivo(const CaminhoLocal &caminho, const QString &modo);

} // namespace korva
