#pragma once

#include <QPixmap>
#include <QSize>

namespace korvalib {

// Pictures of the library's windows, drawn at the size asked for.
QPixmap ImagemCorreio(QSize tamanho); // the composer's left band
QPixmap ImagemAjuda(QSize tamanho);   // the password help's mark
QPixmap ImagemAtencao(QSize tamanho); // the error windows' warning mark

} // namespace korvalib
