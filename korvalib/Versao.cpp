#include "korvalib/Versao.h"

#include "korvalib/comum/Erros.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <array>
#include <compare>

namespace korvalib {

namespace {

constexpr std::size_t kComponentes = 4;

// A component's digits without leading zeros ("" for zero): numbers then compare by length
// first and digit by digit after.
std::string_view NumeroDoComponente(std::string_view componente) {
    const bool valido =
        !componente.empty() && std::all_of(componente.begin(), componente.end(),
                                           [](char c) { return c >= '0' && c <= '9'; });
    if (!valido)
        throw ErroConversao(
            korva::DeCp1252(QByteArrayView(componente.data(), qsizetype(componente.size()))));
    return componente.substr(std::min(componente.find_first_not_of('0'), componente.size()));
}

std::strong_ordering ComparaNumeros(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return a.compare(b) <=> 0;
}

std::array<std::string_view, kComponentes> Componentes(std::string_view versao) {
    std::array<std::string_view, kComponentes> partes{};
    for (std::size_t i = 0; i < kComponentes; ++i) {
        const std::size_t ponto = i + 1 < kComponentes ? versao.find('.') : std::string_view::npos;
        partes[i] = NumeroDoComponente(versao.substr(0, ponto));
        if (ponto == std::string_view::npos)
            break;
        versao.remove_prefix(ponto + 1);
    }
    return partes;
}

} // namespace

bool VersaoMaisNova(std::string_view nova, std::string_view atual) {
    const auto a = Componentes(nova);
    const auto b = Componentes(atual);
    for (std::size_t i = 0; i < kComponentes; ++i) {
        const std::strong_ordering ordem = ComparaNumeros(a[i], b[i]);
        if (ordem != 0)
            return ordem > 0;
    }
    return false;
}

} // namespace korvalib
