#include "Logotipos.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

const QColor kAzulEscuro(0, 64, 128);
const QColor kAzulClaro(40, 120, 200);

void DesenhaMarca(QPainter &p, const QRectF &area) {
    QLinearGradient fundo(area.topLeft(), area.bottomRight());
    fundo.setColorAt(0, kAzulClaro);
    fundo.setColorAt(1, kAzulEscuro);
    const qreal raio = area.width() * 0.18;
    p.setPen(Qt::NoPen);
    p.setBrush(fundo);
    p.drawRoundedRect(area, raio, raio);

    // A white "K" of two strokes, with a teal accent on the lower leg.
    const qreal x = area.left(), y = area.top(), w = area.width(), h = area.height();
    QPen traco(Qt::white, w * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(traco);
    p.drawLine(QPointF(x + w * 0.32, y + h * 0.22), QPointF(x + w * 0.32, y + h * 0.78));
    p.drawLine(QPointF(x + w * 0.70, y + h * 0.22), QPointF(x + w * 0.38, y + h * 0.52));
    traco.setColor(QColor(94, 227, 224));
    p.setPen(traco);
    p.drawLine(QPointF(x + w * 0.46, y + h * 0.50), QPointF(x + w * 0.72, y + h * 0.78));
}

QPixmap Transparente(int largura, int altura) {
    QPixmap imagem(largura, altura);
    imagem.fill(Qt::transparent);
    return imagem;
}

} // namespace

QPixmap LogotipoQuadrado(int largura, int altura) {
    QPixmap imagem = Transparente(largura, altura);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal lado = qMin(largura, altura) - 2;
    DesenhaMarca(p, QRectF((largura - lado) / 2, (altura - lado) / 2, lado, lado));
    return imagem;
}

QPixmap LogotipoNome(int largura, int altura) {
    QPixmap imagem = Transparente(largura, altura);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal lado = altura - 4;
    DesenhaMarca(p, QRectF(2, 2, lado, lado));

    QFont nome("Verdana");
    nome.setBold(true);
    nome.setPixelSize(int(altura * 0.52));
    p.setFont(nome);
    p.setPen(kAzulEscuro);
    const QRectF texto(lado + 8, 0, largura - lado - 8, altura * 0.68);
    p.drawText(texto, Qt::AlignLeft | Qt::AlignBottom, "KORVA");

    QFont legenda("Verdana");
    legenda.setPixelSize(int(altura * 0.24));
    p.setFont(legenda);
    p.setPen(kAzulClaro);
    p.drawText(QRectF(lado + 9, altura * 0.66, largura - lado - 9, altura * 0.34),
               Qt::AlignLeft | Qt::AlignTop, "Sistemas");
    return imagem;
}
