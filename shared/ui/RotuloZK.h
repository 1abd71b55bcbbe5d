#pragma once

#include "shared/ui/EstiloCaixa.h"

#include <QLabel>

namespace korva {

// The caption label of the labelled edit: a label with its own box look (background and
// single border on all four edges) that can also stand transparent on its parent.
class RotuloZK : public QLabel {
    Q_OBJECT
public:
    explicit RotuloZK(QWidget *pai);

    // Boxed look: background #CDDDED, single border #98B4D1.
    static EstiloCaixa EstiloPadrao();

    EstiloCaixa Estilo() const { return estilo; }
    void setEstilo(const EstiloCaixa &novo);
    QColor CorTexto() const;
    void setCorTexto(const QColor &cor);
    // Transparent: the parent shows through and no background is painted.
    bool Transparente() const { return transparente; }
    void setTransparente(bool sim);

protected:
    void paintEvent(QPaintEvent *evento) override;

private:
    EstiloCaixa estilo;
    bool transparente = false;
};

} // namespace korva
