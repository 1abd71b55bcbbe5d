#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <QTimer>

namespace korva::teste {

// The message boxes that KorvaLib shows through its own application object (distinct from
// the test program's recorder): while a watcher lives, each box that comes up modal is read
// and answered with its first button, so no call waits for a person.
class CaixasMensagem {
public:
    struct Caixa {
        QString titulo;
        QString texto;
        QMessageBox::Icon icone;
    };

    CaixasMensagem();
    const QList<Caixa> &lidas() const { return caixas; }

private:
    void examina();

    QTimer relogio;
    QList<Caixa> caixas;
};

} // namespace korva::teste
