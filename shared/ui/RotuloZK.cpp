#include "shared/ui/RotuloZK.h"

#include "platform/Cores.h"

#include <QPainter>

namespace korva {

RotuloZK::RotuloZK(QWidget *pai) : QLabel(pai) {
    setObjectName("SubLabel");
    setText("Label");
    resize(width(), 22);
    setEstilo(EstiloPadrao());
    setFont(QFont("Arial", 9));
    setCorTexto(CorWindows(5581568));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(2, 1, 2, 1);
}

EstiloCaixa RotuloZK::EstiloPadrao() {
    return {CorWindows(13743256), CorWindows(15588813), true};
}

void RotuloZK::setEstilo(const EstiloCaixa &novo) {
    estilo = novo;
    update();
}

QColor RotuloZK::CorTexto() const {
    return palette().color(QPalette::WindowText);
}

void RotuloZK::setCorTexto(const QColor &cor) {
    QPalette paleta = palette();
    paleta.setColor(QPalette::WindowText, cor);
    setPalette(paleta);
}

void RotuloZK::setTransparente(bool sim) {
    transparente = sim;
    update();
}

void RotuloZK::paintEvent(QPaintEvent *evento) {
    {
        QPainter p(this);
        if (!transparente)
            p.fillRect(rect(), estilo.corFundo);
        if (estilo.contorno) {
            p.setPen(estilo.corBorda);
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    QLabel::paintEvent(evento);
}

} // namespace korva
