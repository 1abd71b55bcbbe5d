#include "platform/Descritor.h"

#include <utility>

#include <unistd.h>

namespace korva {

Descritor::Descritor(Descritor &&outro) noexcept : numero(std::exchange(outro.numero, -1)) {}

Descritor &Descritor::operator=(Descritor &&outro) noexcept {
    std::swap(numero, outro.numero);
    return *this;
}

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

} // namespace korva
