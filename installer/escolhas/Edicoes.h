#pragma once

#include <QString>

namespace korva::instalador {

// The product editions the wizard installs, by the item index of the selection group.
enum class Edicao { Tondera = 0, Falcira = 1, Joq = 2 };

// Every edition, in the order of the selection group.
inline constexpr Edicao kEdicoes[] = {Edicao::Tondera, Edicao::Falcira, Edicao::Joq};

// Item index of the Firebird client generation group.
enum class GeracaoFirebird { Fb15 = 0, Fb25 = 1 };

// The generation as the answer file, the record and the run's result write it: "1.5", "2.5".
QString TextoFirebird(GeracaoFirebird geracao);

// The value as the item index of its selection group.
constexpr int IndiceNoGrupo(Edicao edicao) {
    return static_cast<int>(edicao);
}
constexpr int IndiceNoGrupo(GeracaoFirebird geracao) {
    return static_cast<int>(geracao);
}

struct DadosEdicao {
    QString legenda;            // caption in the selection group
    QString palavraPasta;       // folder word under <drive>:\KORVA
    QString caminhoBancoPadrao; // default database path of the connection page
};

const DadosEdicao &DadosDaEdicao(Edicao edicao);

} // namespace korva::instalador
