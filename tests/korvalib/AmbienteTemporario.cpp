#include "tests/korvalib/AmbienteTemporario.h"

#include <QtGlobal>

namespace korva::teste {

AmbienteTemporario::AmbienteTemporario(const char *nome, const QByteArray &valor)
    : nome(nome), existia(qEnvironmentVariableIsSet(nome)), anterior(qgetenv(nome)) {
    qputenv(nome, valor);
}

AmbienteTemporario::~AmbienteTemporario() {
    if (existia)
        qputenv(nome, anterior);
    else
        qunsetenv(nome);
}

} // namespace korva::teste
