#include "platform/relatorio/Relatorio.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

namespace korva {

QStringList LinhasMemo(const QString &texto) {
    return texto.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
}

void DesenhaRelatorio(const Relatorio &relatorio, QPainter &pintor, qreal pontosPorMm) {
    auto emPontos = [pontosPorMm](const QRectF &mm) {
        return QRectF(mm.x() * pontosPorMm, mm.y() * pontosPorMm, mm.width() * pontosPorMm,
                      mm.height() * pontosPorMm);
    };
    for (const ElementoRelatorio &e : relatorio.elementos) {
        const QRectF area = emPontos(e.area);
        pintor.save();
        // Unshaped text keeps ligatures out, so the exported text reads back letter by letter.
        QFont fonte = e.fonte;
        fonte.setStyleStrategy(QFont::PreferNoShaping);
        pintor.setFont(fonte);
        pintor.setPen(e.cor);
        switch (e.tipo) {
        case ElementoRelatorio::Tipo::Texto:
            pintor.drawText(area, int(e.alinhamento) | Qt::TextSingleLine, e.texto);
            break;
        case ElementoRelatorio::Tipo::Memo:
            pintor.setClipRect(area);
            pintor.drawText(area, int(e.alinhamento), LinhasMemo(e.texto).join('\n'));
            break;
        case ElementoRelatorio::Tipo::Linha: {
            // Points are 1/72 inch.
            const qreal espessura = e.espessura * 25.4 / 72.0 * pontosPorMm;
            pintor.setPen(QPen(e.cor, espessura));
            pintor.drawLine(area.topLeft(), area.topRight());
            break;
        }
        case ElementoRelatorio::Tipo::Retangulo: {
            QPainterPath caminho;
            const qreal raio = area.height() / 2;
            caminho.addRoundedRect(area, raio, raio);
            pintor.fillPath(caminho, e.cor);
            break;
        }
        }
        pintor.restore();
    }
}

} // namespace korva
