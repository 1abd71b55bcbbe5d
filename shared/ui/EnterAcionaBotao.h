#pragma once

#include <QObject>

namespace korva {

// Return and Enter press the focused push button, as Space does, in every window that is not a
// dialog (a dialog gives the keys their own meaning: its default button, or what the message
// dialog decides). The application object installs it once for the whole program.
class EnterAcionaBotao : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *alvo, QEvent *evento) override;
};

} // namespace korva
