#include "korvalib/Botoes.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>
#include <QWidget>

#include <cstring>
#include <functional>

namespace korvalib {

namespace {

using CopiaEstado = std::function<void(QAction &item)>;

int TagDe(const QObject &objeto) {
    return objeto.property("Tag").toInt();
}

QList<QAction *> Subitens(const QAction &item) {
    const QMenu *submenu = item.menu();
    return submenu ? submenu->actions() : QList<QAction *>();
}

// The item's own enabled flag. Qt answers false for a hidden action whatever its flag, so a
// hidden item is shown for the moment of the question, with its signals blocked.
bool Habilitado(QAction &item) {
    if (item.isVisible())
        return item.isEnabled();
    const QSignalBlocker silencio(item);
    item.setVisible(true);
    const bool resposta = item.isEnabled();
    item.setVisible(false);
    return resposta;
}

// Copies the first item of `itens` that carries the tag.
void CopiaPrimeiro(const QList<QAction *> &itens, int procurada, const CopiaEstado &copia) {
    for (QAction *item : itens) {
        if (TagDe(*item) == procurada) {
            copia(*item);
            return;
        }
    }
}

// Search three levels deep: a top-level match decides at once; deeper matches are copied one
// after another in search order, the last one winning.
void Procura(const QWidget &menu, int procurada, const CopiaEstado &copia) {
    for (QAction *topo : menu.actions()) {
        if (TagDe(*topo) == procurada) {
            copia(*topo);
            return;
        }
        for (QAction *item : Subitens(*topo)) {
            if (TagDe(*item) == procurada) {
                copia(*item);
                break;
            }
            CopiaPrimeiro(Subitens(*item), procurada, copia);
        }
    }
}

} // namespace

void SincronizaBarra(QWidget *menu, QWidget *barra) {
    if (!menu || !barra)
        return;
    for (QAction *botao : barra->actions())
        Procura(*menu, TagDe(*botao), [botao](QAction &item) {
            botao->setEnabled(Habilitado(item));
            botao->setVisible(item.isVisible());
        });
}

void SincronizaPainel(QWidget *menu, QWidget *painel) {
    if (!menu || !painel)
        return;
    for (QWidget *filho : painel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (std::strcmp(filho->metaObject()->className(), "TFlatButton") != 0)
            continue;
        Procura(*menu, TagDe(*filho),
                [filho](QAction &item) { filho->setEnabled(Habilitado(item)); });
    }
}

} // namespace korvalib
