#pragma once

#include <QPixmap>

namespace korva::instalador {

// The product's pictures, drawn at run time so they stay sharp at any scale.

// Square product mark of the given size: a blue tile with a white "K".
QPixmap LogotipoQuadrado(int largura, int altura);
// Word mark for the bottom of the wizard: the mark followed by "KORVA" and "Sistemas".
QPixmap LogotipoNome(int largura, int altura);

} // namespace korva::instalador
