#include "Botoes.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <cstring>
#include <functional>

namespace korvalib {

namespace {

using CopiaEstado = std::function<void(const QAction &item)>;

int tag(const QObject &objeto) {
    return objeto.property("Tag").toInt();
}

QList<QAction *> subitens(const QAction &item) {
    const QMenu *submenu = item.menu();
    return submenu ? submenu->actions() : QList<QAction *>();
}

// Copies the first item of `itens` that carries the tag.
void copiaPrimeiro(const QList<QAction *> &itens, int procurada, const CopiaEstado &copia) {
    for (const QAction *item : itens) {
        if (tag(*item) == procurada) {
            copia(*item);
            return;
        }
    }
}

// Search three levels deep: a top-level match decides at once; deeper matches are copied one
// after another in search order, the last one winning.
void procura(const QWidget &menu, int procurada, const CopiaEstado &copia) {
    for (const QAction *topo : menu.actions()) {
        if (tag(*topo) == procurada) {
            copia(*topo);
            return;
        }
        for (const QAction *item : subitens(*topo)) {
            if (tag(*item) == procurada) {
                copia(*item);
                break;
            }
            copiaPrimeiro(subitens(*item), procurada, copia);
        }
    }
}

} // namespace

void SincronizaBarra(QWidget *menu, QWidget *barra) {
    if (!menu || !barra)
        return;
    for (QAction *botao : barra->actions())
        procura(*menu, tag(*botao), [botao](const QAction &item) {
            botao->setEnabled(item.isEnabled());
            botao->setVisible(item.isVisible());
        });
}

void SincronizaPainel(QWidget *menu, QWidget *painel) {
    if (!menu || !painel)
        return;
    for (QWidget *filho : painel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (std::strcmp(filho->metaObject()->className(), "TFlatButton") != 0)
            continue;
        procura(*menu, tag(*filho),
                [filho](const QAction &item) { filho->setEnabled(item.isEnabled()); });
    }
}

} // namespace korvalib
