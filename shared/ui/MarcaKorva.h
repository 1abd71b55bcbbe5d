#pragma once

#include <QBrush>
#include <QColor>
#include <QRectF>

class QPainter;

namespace korva {

// The product mark, drawn wherever a window shows it: a rounded tile holding a "K" of straight
// strokes.
void DesenhaMarca(QPainter &p, const QRectF &area, const QBrush &fundo, const QColor &traco);

} // namespace korva
