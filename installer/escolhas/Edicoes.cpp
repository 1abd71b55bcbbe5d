/*
 * Maps each edition to its caption, folder word and default database path, and writes the Firebird
 * generation as text.
 */
#include "installer/escolhas/Edicoes.h"

#include <array>

namespace korva::instalador {

const DadosEdicao &DadosDaEdicao(Edicao edicao) {
    static const std::array<DadosEdicao, 3> edicoes{{
        {QString::fromUtf8("Tondéra"), "TONDERA", "C:\\KORVAGDB\\TONDERA\\TONDERA.FDB"},
        {"Falcira", "FALCIRA", "C:\\KORVAGDB\\FALCIRA\\KORVA.FDB"},
        {"JOQ", "JOQ", "C:\\KORVAGDB\\JOQ\\JOQ.FDB"},
    }};
    // Indexed by the enum's value, so the array order must match the enum; at() throws
    // std::out_of_range outside 0..2.
    return edicoes.at(static_cast<std::size_t>(edicao));
}

QString TextoFirebird(GeracaoFirebird geracao) {
    return geracao == GeracaoFirebird::Fb15 ? "1.5" : "2.5";
}

} // namespace korva::instalador
