#pragma once

#include "installer/manutencao/Manutencao.h"

namespace korva::instalador {

// --repara: every recorded file that is missing or whose SHA-256 differs from the record is
// written again: a runtime file from this program's archives, a module's file by extracting
// the module's recorded version again (also for a missing launcher), KORVA_CLIENTE.INI from the
// connection options. A configuration file (INI) is written only when missing: one an administrator
// edited stays. A file with nowhere to come from is kept and reported
// (CodigoSaida::ArquivosMantidos).
void Repara(const RespostasInstalacao &respostas, const LinhaComando &linha,
            ResultadoManutencao &resultado);

} // namespace korva::instalador
