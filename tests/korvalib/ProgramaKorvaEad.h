#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace korva::teste {

// How the built korva-ead program ended: its exit status (-1 when it did not end within a
// minute, or crashed) and what it wrote.
struct Saida {
    int status;
    QString padrao;
    QString erros;
};

Saida KorvaEadCom(const QStringList &argumentos,
                  const QProcessEnvironment &ambiente = QProcessEnvironment::systemEnvironment());

} // namespace korva::teste
