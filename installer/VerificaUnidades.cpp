#include "VerificaUnidades.h"

#include "Aplicacao.h"
#include "Unidades.h"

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
