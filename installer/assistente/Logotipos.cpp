/*
 * Draws the product pictures into transparent pixmaps with antialiasing. Both pictures paint the
 * shared mark through DesenhaMarca on a diagonal blue gradient with a white foreground. The word
 * mark adds two Verdana lines whose sizes and positions scale with the height.
 */
#include "installer/assistente/Logotipos.h"

#include "shared/ui/MarcaKorva.h"

#include <QLinearGradient>
#include <QPainter>

namespace korva::instalador {

namespace {

const QColor kAzulEscuro(0, 64, 128);
const QColor kAzulClaro(40, 120, 200);

// The gradient runs diagonally, from light at the top-left to dark at the bottom-right of the
// mark's square.
QLinearGradient FundoMarca(const QRectF &area) {
    QLinearGradient fundo(area.topLeft(), area.bottomRight());
    fundo.setColorAt(0, kAzulClaro);
    fundo.setColorAt(1, kAzulEscuro);
    return fundo;
}

void MarcaAzul(QPainter &p, const QRectF &area) {
    korva::DesenhaMarca(p, area, FundoMarca(area), Qt::white);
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
    // The mark's side is the smaller dimension less 2, centred on both axes: for 100×60 the side
    // is 58, placed at (21, 1).
    const qreal lado = qMin(largura, altura) - 2;
    MarcaAzul(p, QRectF((largura - lado) / 2, (altura - lado) / 2, lado, lado));
    return imagem;
}

QPixmap LogotipoNome(int largura, int altura) {
    QPixmap imagem = Transparente(largura, altura);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The mark sits at the left with a 2 px margin, and the name starts 8 px to its right.
    const qreal lado = altura - 4;
    MarcaAzul(p, QRectF(2, 2, lado, lado));

    QFont nome("Verdana");
    nome.setBold(true);
    // For a height of 50, the name is 26 px, bottom-aligned in the band from 0 to 34. The caption
    // is 12 px, top-aligned from y = 33.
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

} // namespace korva::instalador
