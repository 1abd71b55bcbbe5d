#pragma once

#include <QString>

namespace korva {

// The program's title: the caption of its own message boxes.
inline constexpr char TituloPrograma[] = "KORVA";

// A plain information box (one OK button, information icon) captioned with the program's title,
// shown through the application object.
void MostraInformacao(const QString &texto);

} // namespace korva
