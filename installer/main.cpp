#include "AplicacaoQt.h"
#include "VerificaUnidades.h"
#include "ufrmPrincipal.h"

#include <memory>

int main(int argc, char *argv[]) {
    korva::QApplicationKorva app(argc, argv);
    app.setApplicationName("KORVA_INSTALL");
    korva::InstalaAplicacao(std::make_unique<korva::AplicacaoQt>());
    if (!VerificaTabelaUnidades())
        return 1;
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
