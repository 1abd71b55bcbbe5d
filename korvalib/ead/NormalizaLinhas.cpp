#include "korvalib/ead/NormalizaLinhas.h"

#include <algorithm>
#include <cstring>

namespace korvalib {

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kFimDeTexto = 26;
constexpr std::string_view kFimDeLinha = "\r\n";

// Where a byte next occurs in a piece, from a position on: found with memchr and remembered
// until the position passes it, so each byte value is searched once per occurrence.
class Ocorrencia {
public:
    Ocorrencia(char byte, const char *fim) : byte(byte), fim(fim) {}

    const char *apos(const char *p) {
        if (!achado || achado < p) {
            const void *q = std::memchr(p, byte, std::size_t(fim - p));
            achado = q ? static_cast<const char *>(q) : fim;
        }
        return achado;
    }

private:
    char byte;
    const char *fim;
    const char *achado = nullptr;
};

} // namespace

void NormalizaLinhas::processa(std::string_view pedaco, std::string &saida) {
    const char *p = pedaco.data();
    const char *const fim = p + pedaco.size();
    Ocorrencia cr(kCr, fim), lf(kLf, fim), fimDeTexto(kFimDeTexto, fim);
    const bool textoTermina = regra == Regra::LeituraTexto;
    while (p < fim && !fimDoTexto) {
        const char *q = std::min(cr.apos(p), lf.apos(p));
        if (textoTermina)
            q = std::min(q, fimDeTexto.apos(p));
        if (q > p) {
            saida.append(p, q);
            linhaAberta = true;
            depoisDeCr = false;
        }
        if (q == fim)
            break;
        p = q + 1;
        if (*q == kLf) {
            if (!depoisDeCr)
                saida += kFimDeLinha;
            linhaAberta = depoisDeCr = false;
        } else if (*q == kFimDeTexto) {
            fimDoTexto = true;
        } else if (textoTermina) {
            linhaAberta = true; // a CR alone is dropped
        } else {
            saida += kFimDeLinha;
            linhaAberta = false;
            depoisDeCr = true;
        }
    }
}

void NormalizaLinhas::termina(std::string &saida) {
    if (linhaAberta)
        saida += kFimDeLinha;
    linhaAberta = false;
}

} // namespace korvalib
