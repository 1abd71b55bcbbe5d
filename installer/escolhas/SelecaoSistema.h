#pragma once

#include "installer/escolhas/Edicoes.h"

#include <QChar>

namespace korva::instalador {

// The choices of the selection page: edition, Firebird client, drive and the check box
// "Extrair DLLs do sistema antigo".
struct SelecaoSistema {
    Edicao edicao = Edicao::Tondera;
    GeracaoFirebird firebird = GeracaoFirebird::Fb25;
    QChar unidade;
    bool dllsAntigas = true;
};

} // namespace korva::instalador
