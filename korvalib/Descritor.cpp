#include "korvalib/Descritor.h"

#include <unistd.h>

#include <utility>

namespace korvalib {

Descritor::Descritor(Descritor &&outro) noexcept : numero(std::exchange(outro.numero, -1)) {}

Descritor::~Descritor() {
    fecha();
}

int Descritor::fecha() {
    if (numero < 0)
        return 0;
    const int resultado = ::close(numero);
    numero = -1;
    return resultado;
}

} // namespace korvalib
