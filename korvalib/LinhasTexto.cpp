#include "LinhasTexto.h"

#include <array>

namespace korvalib {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kFimDeTexto = 26;
constexpr std::string_view kFimDeLinha = "\r\n";

// The bytes that end or change a line; every other byte is copied as it stands.
constexpr std::array<bool, 256> kEspeciais = [] {
    std::array<bool, 256> tabela{};
    tabela[std::size_t(kCr)] = tabela[std::size_t(kLf)] = tabela[std::size_t(kFimDeTexto)] = true;
    return tabela;
}();

} // namespace

void NormalizaLinhas::processa(std::string_view pedaco, std::string &saida) {
    const char *p = pedaco.data();
    const char *const fim = p + pedaco.size();
    while (p < fim && !fimDoTexto) {
        const char *q = p;
        while (q < fim && !kEspeciais[static_cast<unsigned char>(*q)])
            ++q;
        if (q > p) {
            saida.append(p, q);
            linhaAberta = true;
            depoisDeCr = false;
        }
        if (q == fim)
            break;
        const char especial = *q;
        p = q + 1;
        if (especial == kLf) {
            if (!depoisDeCr)
                saida += kFimDeLinha;
            linhaAberta = depoisDeCr = false;
        } else if (regra == Regra::LeituraTexto) {
            if (especial == kCr)
                linhaAberta = true;
            else
                fimDoTexto = true;
        } else if (especial == kCr) {
            saida += kFimDeLinha;
            linhaAberta = false;
            depoisDeCr = true;
        } else {
            saida += especial;
            linhaAberta = true;
            depoisDeCr = false;
        }
    }
}

void NormalizaLinhas::termina(std::string &saida) {
    if (linhaAberta)
        saida += kFimDeLinha;
    linhaAberta = false;
}

} // namespace korvalib
