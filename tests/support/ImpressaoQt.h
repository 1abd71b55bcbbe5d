#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString &texto, std::ostream *saida) {
    *saida << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList &lista, std::ostream *saida) {
    *saida << '{';
    for (const QString &texto : lista) {
        PrintTo(texto, saida);
        *saida << (&texto == &lista.back() ? "" : ", ");
    }
    *saida << '}';
}
