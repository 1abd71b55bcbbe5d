#pragma once

#include <QFont>
#include <QString>

namespace korva::instalador {

// A font of the wizard's windows: family, height in pixels (as the forms are laid out) and weight.
QFont Fonte(const QString &familia, int pixels, bool negrito = false);

} // namespace korva::instalador
