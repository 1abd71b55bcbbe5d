#include "platform/dados/EnderecoBanco.h"

namespace korva {

EnderecoBanco EnderecoDoBanco(const QString &database) {
    const qsizetype doisPontos = database.indexOf(':');
    if (doisPontos <= 1) // none, or a drive letter
        return {QStringLiteral("local"), QStringLiteral("3050"), database};
    const QString servidor = database.left(doisPontos);
    const QString porta = servidor.section('/', 1, 1);
    return {servidor.section('/', 0, 0), porta.isEmpty() ? QStringLiteral("3050") : porta,
            database.mid(doisPontos + 1)};
}

} // namespace korva
