#include "shared/ui/RotuloElidido.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace korva {

bool RotuloElidido::Elidido() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

bool RotuloElidido::event(QEvent *evento) {
    if (evento->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto *ajuda = static_cast<QHelpEvent *>(evento);
        if (Elidido())
            QToolTip::showText(ajuda->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(evento);
}

void RotuloElidido::paintEvent(QPaintEvent *evento) {
    if (!Elidido()) {
        QLabel::paintEvent(evento);
        return;
    }
    QPainter pintor(this);
    drawFrame(&pintor);
    const QRect area = contentsRect();
    style()->drawItemText(&pintor, area, int(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, area.width()),
                          foregroundRole());
}

} // namespace korva
