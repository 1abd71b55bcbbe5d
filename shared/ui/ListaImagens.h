#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

namespace korva {

// An image list component: pictures of one size, picked by index.
class ListaImagens : public QObject {
    Q_OBJECT
public:
    ListaImagens(QList<QPixmap> imagens, QObject *dono);

    // The picture at that index; a null picture outside the list.
    QPixmap imagem(qsizetype indice) const { return imagens.value(indice); }

private:
    QList<QPixmap> imagens;
};

} // namespace korva
