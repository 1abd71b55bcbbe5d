#include "installer/assistente/ExecucaoAssistente.h"
#include "installer/escolhas/LinhaComando.h"
#include "installer/execucao/AplicacaoSilenciosa.h"
#include "installer/execucao/Execucao.h"

#include "shared/ui/AplicacaoQt.h"

#include <QCoreApplication>

#include <memory>

using namespace korva::instalador;

// Without windows (--silencioso, --help, --version) no display is needed: a core application
// runs the installation. Otherwise the wizard's window.
int main(int argc, char *argv[]) {
    if (PedeSemJanela(argc, argv)) {
        QCoreApplication app(argc, argv);
        app.setApplicationName("KORVA_INSTALL");
        return ExecutaSemJanela(QCoreApplication::arguments());
    }
    korva::QApplicationKorva app(argc, argv);
    app.setApplicationName("KORVA_INSTALL");
    korva::InstalaAplicacao(
        std::make_unique<AplicacaoRegistrada>(std::make_unique<korva::AplicacaoQt>()));
    return ExecutaAssistente(QCoreApplication::arguments());
}
