#include "shared/ui/ListaImagens.h"

namespace korva {

ListaImagens::ListaImagens(QList<QPixmap> imagens, QObject *dono)
    : QObject(dono), imagens(std::move(imagens)) {}

} // namespace korva
