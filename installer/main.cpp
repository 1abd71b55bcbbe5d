#include "AplicacaoQt.h"
#include "Informacao.h"
#include "Unidades.h"
#include "ufrmPrincipal.h"

#include <memory>

int main(int argc, char *argv[]) {
    korva::QApplicationKorva app(argc, argv);
    app.setApplicationName("KORVA_INSTALL");
    korva::InstalaAplicacao(std::make_unique<korva::AplicacaoQt>());
    // A malformed drive table is refused before any window opens.
    try {
        korva::TabelaUnidades();
    } catch (const korva::ErroUnidade &erro) {
        korva::Application().MessageBox(erro.mensagem(), korva::TituloPrograma,
                                        korva::MB_OK | korva::MB_ICONERROR);
        return 1;
    }
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
