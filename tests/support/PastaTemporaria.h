#pragma once

#include "tests/support/ImpressaoQt.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace korva::teste {

// A fresh folder for one test, removed afterwards, with small file helpers.
class PastaTemporaria {
public:
    PastaTemporaria();

    QString caminho() const { return pasta.path(); }
    // Host path of a name inside the folder.
    QString arquivo(const QString &nome) const;
    // Writes bytes to a name inside the folder (parent folders made) and answers its path.
    QString grava(const QString &nome, const QByteArray &conteudo) const;
    // The bytes of a name inside the folder; empty when missing.
    QByteArray le(const QString &nome) const;

private:
    QTemporaryDir pasta;
};

} // namespace korva::teste
