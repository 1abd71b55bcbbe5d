#include "tests/korvalib/CaixasMensagem.h"

#include <QAbstractButton>
#include <QApplication>

namespace korva::teste {

CaixasMensagem::CaixasMensagem() {
    relogio.setInterval(5);
    QObject::connect(&relogio, &QTimer::timeout, [this] { examina(); });
    relogio.start();
}

void CaixasMensagem::examina() {
    auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!caixa || !caixa->isVisible() || caixa->buttons().isEmpty())
        return;
    caixas.append({caixa->windowTitle(), caixa->text(), caixa->icon()});
    caixa->buttons().constFirst()->click();
}

} // namespace korva::teste
