#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace korva {

// Windows-1252 at the edges: files and the KorvaLib boundary hold these bytes. The five bytes
// that Windows-1252 leaves undefined map to the control characters of the same number, as
// Windows does, so every byte sequence round-trips.
QString DeCp1252(QByteArrayView bytes);
// Characters outside Windows-1252 become "?".
QByteArray ParaCp1252(QStringView texto);

} // namespace korva
