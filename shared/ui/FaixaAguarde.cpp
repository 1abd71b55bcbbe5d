#include "shared/ui/FaixaAguarde.h"

#include "shared/ui/MarcaKorva.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korva {

namespace {

constexpr int Largura = 164;
constexpr int Altura = 86;

} // namespace

QPixmap DesenhaFaixaAguarde() {
    QPixmap faixa(Largura, Altura);
    QPainter p(&faixa);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor teal(0x00, 0x7C, 0x80);
    QLinearGradient fundo(0, 0, 0, Altura);
    fundo.setColorAt(0, QColor(0x12, 0x9C, 0x9C));
    fundo.setColorAt(1, QColor(0x00, 0x66, 0x6B));
    p.fillRect(faixa.rect(), fundo);

    DesenhaMarca(p, QRectF(8, 8, 26, 26), Qt::white, teal);

    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setBold(true);
    fonte.setPixelSize(19);
    fonte.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    QPainterPath palavra;
    palavra.addText(0, 0, fonte, QStringLiteral("AGUARDE"));
    const QRectF caixa = palavra.boundingRect();
    palavra.translate(QPointF(44, 21) - QPointF(caixa.left(), caixa.center().y()));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(palavra);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(255, 255, 255, 220), 1));
    for (int y : {62, 81})
        p.drawLine(4, y, Largura - 5, y);
    return faixa;
}

} // namespace korva
