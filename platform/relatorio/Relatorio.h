#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QString>

class QPainter;

namespace korva {

// One element of a one-page report, placed in millimetres from the page's top left corner.
struct ElementoRelatorio {
    enum class Tipo {
        Texto,     // one line, aligned in its area
        Memo,      // lines separated by CR, LF or CR LF, never wrapped, cut at the area
        Linha,     // a horizontal rule across the area's top, `espessura` points thick
        Retangulo, // a filled rounded rectangle
    };
    Tipo tipo = Tipo::Texto;
    QRectF area; // millimetres
    QString texto;
    QFont fonte;
    QColor cor = Qt::black;
    Qt::Alignment alinhamento = Qt::AlignLeft | Qt::AlignTop;
    qreal espessura = 0.75;
};

// A fixed one-page report layout: A4 portrait, margins in millimetres, elements in drawing
// order. The same layout is drawn on the preview, the printer and every export.
struct Relatorio {
    QString titulo; // document name: print jobs, PDF and SVG titles, HTML title
    QMarginsF margens;
    QList<ElementoRelatorio> elementos;
};

// Width and height of the page in millimetres.
inline constexpr qreal kLarguraA4 = 210.0;
inline constexpr qreal kAlturaA4 = 297.0;

// Draws the report on a painter whose origin is the page's top left corner, at `pontosPorMm`
// device pixels per millimetre. The fonts' point sizes follow the device's resolution.
void DesenhaRelatorio(const Relatorio &relatorio, QPainter &pintor, qreal pontosPorMm);

// The lines of a memo text.
QStringList LinhasMemo(const QString &texto);

} // namespace korva
