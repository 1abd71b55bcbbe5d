#pragma once

#include "platform/Caminho.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace korva::instalador {

// What a host folder holds at one moment (its files, not its subfolders), so that the files
// written since can be named: a file is new, or has another inode (replaced through a
// temporary file and a rename, as every writer of the system does), another change time or
// another size.
class InventarioPasta {
public:
    explicit InventarioPasta(korva::CaminhoLocal pasta);

    // Names of the files new or written since the inventory was taken, in name order.
    QStringList Gravados() const;

private:
    struct Marca {
        quint64 inode = 0;
        qint64 mudancaNs = 0;
        qint64 tamanho = 0;
        bool operator==(const Marca &) const = default;
    };
    static QHash<QString, Marca> Le(const korva::CaminhoLocal &pasta);

    korva::CaminhoLocal pasta;
    QHash<QString, Marca> antes;
};

} // namespace korva::instalador
