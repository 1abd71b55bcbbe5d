#include "AplicacaoQt.h"
#include "ufrmPrincipal.h"

int main(int argc, char *argv[]) {
    korva::QApplicationKorva app(argc, argv);
    app.setApplicationName("KORVA_INSTALL");
    TForm1 Form1;
    Form1.show();
    return app.exec();
}
