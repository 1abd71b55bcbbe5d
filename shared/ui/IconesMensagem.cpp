#include "shared/ui/IconesMensagem.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>

namespace korva {

namespace {

constexpr int LadoImagem = 32;
constexpr int LadoGlifo = 22;

QPixmap Desenha(int lado, const std::function<void(QPainter &)> &desenho) {
    QPixmap imagem(lado, lado);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    desenho(p);
    return imagem;
}

// A round badge with a soft light from the top left and a darker rim.
void Disco(QPainter &p, const QColor &claro, const QColor &escuro) {
    QRadialGradient luz(QPointF(12, 10), 22);
    luz.setColorAt(0, claro);
    luz.setColorAt(1, escuro);
    p.setPen(QPen(escuro.darker(130), 1));
    p.setBrush(luz);
    p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
}

// A character centred on a point, drawn as an outline so that it does not depend on the text
// baseline of the font at hand.
void Simbolo(QPainter &p, const QString &simbolo, const QColor &cor, QPointF centro, int tamanho) {
    QFont fonte(QStringLiteral("DejaVu Sans"));
    fonte.setBold(true);
    fonte.setPixelSize(tamanho);
    QPainterPath caminho;
    caminho.addText(0, 0, fonte, simbolo);
    caminho.translate(centro - caminho.boundingRect().center());
    p.setPen(Qt::NoPen);
    p.setBrush(cor);
    p.drawPath(caminho);
}

QPixmap Erro() {
    return Desenha(LadoImagem, [](QPainter &p) {
        Disco(p, QColor(0xF2, 0x6B, 0x5B), QColor(0xC0, 0x1E, 0x1E));
        p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(11, 11), QPointF(21, 21));
        p.drawLine(QPointF(21, 11), QPointF(11, 21));
    });
}

QPixmap Pergunta() {
    return Desenha(LadoImagem, [](QPainter &p) {
        Disco(p, QColor(0x6F, 0xB1, 0xF0), QColor(0x1F, 0x5F, 0xA8));
        Simbolo(p, QStringLiteral("?"), Qt::white, QPointF(16, 16), 21);
    });
}

QPixmap Aviso() {
    return Desenha(LadoImagem, [](QPainter &p) {
        QPainterPath triangulo;
        triangulo.moveTo(16, 2.5);
        triangulo.lineTo(30, 28.5);
        triangulo.lineTo(2, 28.5);
        triangulo.closeSubpath();
        QLinearGradient sol(0, 3, 0, 29);
        sol.setColorAt(0, QColor(0xFF, 0xE0, 0x6A));
        sol.setColorAt(1, QColor(0xF2, 0xB1, 0x05));
        p.setPen(QPen(QColor(0xA8, 0x74, 0x00), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(sol);
        p.drawPath(triangulo);
        p.setPen(QPen(QColor(0x30, 0x24, 0x00), 3.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 11), QPointF(16, 19));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x24, 0x00));
        p.drawEllipse(QPointF(16, 24), 2, 2);
    });
}

QPixmap Informacao() {
    return Desenha(LadoImagem, [](QPainter &p) {
        Disco(p, QColor(0x6F, 0xB1, 0xF0), QColor(0x1F, 0x5F, 0xA8));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 9.5), 2.3, 2.3);
        p.drawRoundedRect(QRectF(14, 13.5, 4, 11), 1.2, 1.2);
        p.drawRoundedRect(QRectF(12, 22.5, 8, 2.5), 1, 1);
    });
}

QIcon Glifo(const std::function<void(QPainter &)> &desenho) {
    return QIcon(Desenha(LadoGlifo, desenho));
}

} // namespace

QList<QPixmap> ImagensMensagem() {
    return {Erro(), Pergunta(), Aviso(), Informacao()};
}

QIcon GlifoAjuda() {
    return Glifo([](QPainter &p) {
        p.setPen(QPen(QColor(0xD6, 0xE8, 0xF7), 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(1.5, 1.5, 19, 19));
        Simbolo(p, QStringLiteral("?"), QColor(0x13, 0x73, 0xA9), QPointF(11, 11), 14);
    });
}

QIcon GlifoCopiar() {
    return Glifo([](QPainter &p) {
        const QPen contorno(QColor(0x0B, 0x4F, 0x78), 1);
        p.setPen(contorno);
        p.setBrush(QColor(0xD6, 0xE8, 0xF7));
        p.drawRoundedRect(QRectF(2.5, 1.5, 11, 14), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(8.5, 6.5, 11, 14), 1.5, 1.5);
        p.setPen(QPen(QColor(0x13, 0x73, 0xA9), 1.2));
        for (qreal y : {10.5, 13.5, 16.5})
            p.drawLine(QPointF(11, y), QPointF(17, y));
    });
}

QIcon GlifoEnviarEmail() {
    return Glifo([](QPainter &p) {
        p.setPen(QPen(QColor(0x0B, 0x4F, 0x78), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 4.5, 19, 13));
        p.setPen(QPen(QColor(0x13, 0x73, 0xA9), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QList<QPointF>{{2, 5}, {11, 12}, {20, 5}});
    });
}

} // namespace korva
