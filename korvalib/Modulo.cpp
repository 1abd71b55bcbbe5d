#include "korvalib/Modulo.h"

#include "shared/ui/AplicacaoQt.h"
#include "shared/ui/Traducoes.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <memory>

namespace korvalib {

namespace {

// The library's application object. Its pass of the message pump (run while an e-mail goes
// out) handles pending events but never forces deferred deletions: objects the caller
// scheduled for deletion stay alive until control is back in the caller's own event loop.
class AplicacaoBiblioteca : public korva::AplicacaoQt {
public:
    void ProcessMessages() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }
};

const Modulo modulo;

// The library's windows speak Portuguese in the caller's application too: once it exists, or at
// once when the library is loaded into a running one.
void TraduzJanelasDaBiblioteca() {
    korva::CarregaTraducoes();
}
Q_COREAPP_STARTUP_FUNCTION(TraduzJanelasDaBiblioteca)

} // namespace

Modulo::Modulo() {
    korva::InstalaAplicacao(std::make_unique<AplicacaoBiblioteca>());
}

Modulo::~Modulo() {
    korva::InstalaAplicacao(nullptr);
}

} // namespace korvalib
