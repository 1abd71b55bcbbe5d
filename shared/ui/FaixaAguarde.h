#pragma once

#include <QPixmap>

namespace korva {

// The progress window's 164 x 86 banner: teal, a small square product logo at the top left,
// the word AGUARDE in white beside it and two thin white rules across the lower half, framing
// the status line.
QPixmap DesenhaFaixaAguarde();

} // namespace korva
