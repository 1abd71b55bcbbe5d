/*
 * Draws the library's window pictures on transparent pixmaps of the asked size. Each is a filled
 * circle with a white sign, and the mail picture also has a vertical gradient behind it.
 */
#include "korvalib/janelas/Imagens.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace korvalib {

namespace {

// A new QPixmap's pixels are undefined, so it is cleared before drawing.
QPixmap Vazia(QSize tamanho) {
    QPixmap imagem(tamanho);
    imagem.fill(Qt::transparent);
    return imagem;
}

// The circle is inset 2 pixels to keep its 2-pixel border inside the area. The sign is 60% of the
// area's height, so an area 32 pixels high gives a 19-pixel font.
void Sinal(QPainter &pintor, const QRectF &area, const QColor &fundo, const QString &sinal) {
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setBrush(fundo);
    pintor.setPen(QPen(fundo.darker(140), 2));
    pintor.drawEllipse(area.adjusted(2, 2, -2, -2));
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setBold(true);
    fonte.setPixelSize(int(area.height() * 0.6));
    pintor.setFont(fonte);
    pintor.setPen(Qt::white);
    pintor.drawText(area, Qt::AlignCenter, sinal);
}

} // namespace

QPixmap ImagemCorreio(QSize tamanho) {
    QPixmap imagem = Vazia(tamanho);
    QPainter pintor(&imagem);
    QLinearGradient degrade(0, 0, 0, tamanho.height());
    degrade.setColorAt(0, QColor(0x98, 0xB4, 0xD1));
    degrade.setColorAt(1, QColor(0x1F, 0x3A, 0x68));
    pintor.fillRect(imagem.rect(), degrade);
    // The circle's side is two thirds of the width, centred across and starting a quarter of the
    // way down. For example, 60 x 200 gives a side of 40 at (10, 50).
    const int lado = tamanho.width() * 2 / 3;
    Sinal(pintor, QRectF((tamanho.width() - lado) / 2.0, tamanho.height() / 4.0, lado, lado),
          QColor(0x1F, 0x3A, 0x68), QStringLiteral("@"));
    return imagem;
}

QPixmap ImagemAjuda(QSize tamanho) {
    QPixmap imagem = Vazia(tamanho);
    QPainter pintor(&imagem);
    Sinal(pintor, QRectF(QPointF(), tamanho), QColor(0x1F, 0x5F, 0xB0), QStringLiteral("?"));
    return imagem;
}

QPixmap ImagemAtencao(QSize tamanho) {
    QPixmap imagem = Vazia(tamanho);
    QPainter pintor(&imagem);
    Sinal(pintor, QRectF(QPointF(), tamanho), QColor(0x80, 0x00, 0x00), QStringLiteral("!"));
    return imagem;
}

} // namespace korvalib
