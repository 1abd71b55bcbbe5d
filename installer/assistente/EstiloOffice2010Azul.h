#pragma once

#include <QString>

namespace korva::instalador {

// The wizard's "Office2010Blue" look: blue gradient buttons and group captions.
// Disabled captions keep a dark grey that stays legible on the window's cyan.
QString EstiloOffice2010Azul();

} // namespace korva::instalador
