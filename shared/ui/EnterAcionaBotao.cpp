#include "shared/ui/EnterAcionaBotao.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace korva {

namespace {

bool TeclaEnter(const QEvent &evento) {
    if (evento.type() != QEvent::KeyPress)
        return false;
    const auto &tecla = static_cast<const QKeyEvent &>(evento);
    const Qt::KeyboardModifiers modificadores = tecla.modifiers() & ~Qt::KeypadModifier;
    return (tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter) &&
           modificadores == Qt::NoModifier;
}

} // namespace

bool EnterAcionaBotao::eventFilter(QObject *alvo, QEvent *evento) {
    if (!TeclaEnter(*evento))
        return false;
    auto *botao = qobject_cast<QPushButton *>(alvo);
    if (!botao || botao->window()->focusWidget() != botao || !botao->isEnabled() ||
        qobject_cast<QDialog *>(botao->window()))
        return false;
    botao->click();
    return true;
}

} // namespace korva
