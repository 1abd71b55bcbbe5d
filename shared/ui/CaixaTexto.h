#pragma once

#include <QChar>
#include <QString>

namespace korva {

// Case mapping of the Windows-1252 letters (á/Á, ç/Ç, õ/Õ, ...), the same on every machine
// whatever its locale. A character keeps its place and its count: a letter whose other case
// lies outside Windows-1252 (ß, µ) stays as it is.
QChar Maiuscula(QChar c);
QChar Minuscula(QChar c);
QString Maiusculas(const QString &texto);
QString Minusculas(const QString &texto);

} // namespace korva
