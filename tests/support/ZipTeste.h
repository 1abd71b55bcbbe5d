#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace korva::teste {

struct EntradaZip {
    QString nome;
    QByteArray conteudo;
    bool link = false; // a symbolic link whose target is the content
};

// A ZIP archive (deflate) holding the entries, in order.
QByteArray CriaZip(const QList<EntradaZip> &entradas);

} // namespace korva::teste
