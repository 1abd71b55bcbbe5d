#include "Modulo.h"

#include "AplicacaoQt.h"

#include <memory>

namespace korvalib {

namespace {
const Modulo modulo;
} // namespace

Modulo::Modulo() {
    korva::InstalaAplicacao(std::make_unique<korva::AplicacaoQt>());
}

Modulo::~Modulo() {
    korva::InstalaAplicacao(nullptr);
}

} // namespace korvalib
