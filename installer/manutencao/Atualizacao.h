#pragma once

#include "installer/manutencao/Manutencao.h"

namespace korva::instalador {

// --atualiza: the runtime files this program version carries differently from what the record
// lists are rewritten (a file changed since it was written is kept and reported; configuration
// files are left to --repara); every recorded module whose newest version in the database is
// newer, in numeric version order, is extracted again and recorded with that version. A module
// whose recorded version is newer than the database's newest is left as it is
// (CodigoSaida::VersaoAnterior) unless linha.permiteVersaoAnterior. Nothing to do:
// CodigoSaida::Instalado with nothing changed.
void Atualiza(const RespostasInstalacao &respostas, const LinhaComando &linha,
              ResultadoManutencao &resultado);

} // namespace korva::instalador
