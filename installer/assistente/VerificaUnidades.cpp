/*
 * Calls korva::TabelaUnidades only for its parsing and discards the result. An ErroUnidade is
 * shown in an error box and becomes false.
 */
#include "installer/assistente/VerificaUnidades.h"

#include "platform/Aplicacao.h"
#include "platform/Unidades.h"

namespace korva::instalador {

bool VerificaTabelaUnidades() {
    try {
        korva::TabelaUnidades();
        return true;
    } catch (const korva::ErroUnidade &erro) {
        korva::Application().MessageBox(erro.mensagem(), "KORVA",
                                        korva::MB_OK | korva::MB_ICONERROR);
        return false;
    }
}

} // namespace korva::instalador
