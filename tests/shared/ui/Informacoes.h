#pragma once

#include "shared/ui/AplicacaoGravadora.h"

#include <QStringList>

namespace korva::teste {

// The texts of the message boxes shown so far, each checked to be a plain information box
// (caption "KORVA", one OK button, information icon).
QStringList Informacoes(const AplicacaoGravadora &gravadora);

} // namespace korva::teste
