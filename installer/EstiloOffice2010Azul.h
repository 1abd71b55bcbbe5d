#pragma once

#include <QString>

// The wizard's "Office2010Blue" look: blue gradient buttons and group captions.
QString EstiloOffice2010Azul();
