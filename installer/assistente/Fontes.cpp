/*
 * Sets the size in pixels rather than points, together with the bold flag.
 */
#include "installer/assistente/Fontes.h"

namespace korva::instalador {

QFont Fonte(const QString &familia, int pixels, bool negrito) {
    QFont fonte(familia);
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

} // namespace korva::instalador
