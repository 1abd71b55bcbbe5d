#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace korva::instalador {

// A radio group: a captioned box of radio buttons with one selected item. The click signal
// follows the user's click on an item and every change of the selection made by code; setting
// the index it already has changes nothing and signals nothing.
class GrupoRadio : public QGroupBox {
    Q_OBJECT

public:
    GrupoRadio(const QString &legenda, const QStringList &itens, QWidget *parent = nullptr);

    int ItemIndex() const;
    void setItemIndex(int indice);

signals:
    void clicked();

private:
    QButtonGroup *grupo;
};

} // namespace korva::instalador
