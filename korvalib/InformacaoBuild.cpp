#include "InformacaoBuild.h"

#include "VersaoArquivo.h"

#include <algorithm>

namespace korvalib {

namespace {

// Only the letters a to z are folded.
bool modoBuild(std::string_view modo) {
    constexpr std::string_view kBuild = "BUILD";
    return std::equal(modo.begin(), modo.end(), kBuild.begin(), kBuild.end(), [](char a, char b) {
        return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b;
    });
}

// A reader failure of any kind counts as a file without version information.
korva::VersaoArquivo versaoOuZero(const QString &caminhoHost) {
    try {
        return korva::LeVersaoArquivo(caminhoHost).value_or(korva::VersaoArquivo{});
    } catch (...) {
        return {};
    }
}

} // namespace

std::string TextoVersaoArquivo(const QString &caminhoHost, std::string_view modo) {
    const korva::VersaoArquivo versao = versaoOuZero(caminhoHost);
    std::string texto = std::to_string(versao.principal) + '.' + std::to_string(versao.secundaria) +
                        '.' + std::to_string(versao.revisao);
    if (modoBuild(modo))
        texto += '.' + std::to_string(versao.build);
    return texto;
}

} // namespace korvalib
