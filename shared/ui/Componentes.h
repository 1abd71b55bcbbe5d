#pragma once

#include "platform/Erro.h"

#include <QObject>
#include <QString>

namespace korva {

// The component of a form with that name and kind; raises Erro when the form has none.
template <class T> T &Componente(const QObject &formulario, const char *nome) {
    T *componente = formulario.findChild<T *>(QString::fromLatin1(nome));
    if (!componente)
        throw Erro(QString("O formulário %1 não tem o componente %2.")
                       .arg(QString::fromLatin1(formulario.metaObject()->className()),
                            QString::fromLatin1(nome)));
    return *componente;
}

} // namespace korva
