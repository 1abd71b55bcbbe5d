#pragma once

#include <QString>

// The product editions the wizard installs, by the item index of the selection group.
enum Edicao { edTondera = 0, edFalcira = 1, edJoq = 2 };

// Item index of the Firebird client generation group.
enum GeracaoFirebird { fb15 = 0, fb25 = 1 };

struct DadosEdicao {
    QString legenda;            // caption in the selection group
    QString palavraPasta;       // folder word under <drive>:\KORVA
    QString caminhoBancoPadrao; // default database path of the connection page
};

const DadosEdicao &DadosDaEdicao(Edicao edicao);
