#pragma once

#include <QFont>
#include <QString>

namespace korva {

// How many lines a multi-line edit shows for the text in a box of that width: each line (ended
// by CR LF, CR or LF) is wrapped at word boundaries, anywhere inside a word wider than the box;
// an empty last line, after a final line break, does not count.
int LinhasExibidas(const QString &texto, const QFont &fonte, int largura);

} // namespace korva
