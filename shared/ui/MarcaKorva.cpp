#include "shared/ui/MarcaKorva.h"

#include <QPainter>

namespace korva {

void DesenhaMarca(QPainter &p, const QRectF &area, const QBrush &fundo, const QColor &traco) {
    p.save();
    const qreal x = area.left(), y = area.top(), lado = area.width();
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(area, lado * 0.15, lado * 0.15);
    p.setPen(QPen(traco, lado * 0.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(x + lado * 0.32, y + lado * 0.22),
               QPointF(x + lado * 0.32, y + lado * 0.78));
    p.drawPolyline(QList<QPointF>{{x + lado * 0.72, y + lado * 0.22},
                                  {x + lado * 0.40, y + lado * 0.50},
                                  {x + lado * 0.72, y + lado * 0.78}});
    p.restore();
}

} // namespace korva
