/*
 * Lays out one radio button per item in a vertical box and registers each in a QButtonGroup with
 * its item position as its id, so the checked id is the selected index, or -1 before any
 * selection. A user click and setItemIndex both end in the clicked signal.
 */
#include "installer/assistente/GrupoRadio.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva::instalador {

GrupoRadio::GrupoRadio(const QString &legenda, const QStringList &itens, QWidget *parent)
    : QGroupBox(legenda, parent), grupo(new QButtonGroup(this)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 6, 6, 6);
    layout->setSpacing(2);
    for (qsizetype i = 0; i < itens.size(); ++i) {
        auto *botao = new QRadioButton(itens[i], this);
        grupo->addButton(botao, int(i));
        layout->addWidget(botao);
    }
    layout->addStretch();
    connect(grupo, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
}

int GrupoRadio::ItemIndex() const {
    return grupo->checkedId();
}

void GrupoRadio::setItemIndex(int indice) {
    QAbstractButton *botao = grupo->button(indice);
    // An index with no button, or the index already checked, returns before anything changes or is
    // signalled.
    if (!botao || indice == ItemIndex())
        return;
    botao->setChecked(true);
    emit clicked();
}

} // namespace korva::instalador
