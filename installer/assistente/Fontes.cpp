#include "installer/assistente/Fontes.h"

QFont Fonte(const QString &familia, int pixels, bool negrito) {
    QFont fonte(familia);
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}
