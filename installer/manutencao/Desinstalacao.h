#pragma once

#include "installer/manutencao/Manutencao.h"

namespace korva::instalador {

// --desinstala: removes the recorded files under the system folder and the launcher folder
// whose content still is what the record says (a module's launcher: one that still starts the
// module), never through a link: a link found at a recorded name or on the way to it and a file
// changed since it was written are kept and reported (CodigoSaida::ArquivosMantidos). A recorded
// path outside those folders is left alone, logged. Files the record does not list are never
// touched, the database neither. Then the system tree's folders that are empty, deepest first. The
// record goes last, and only when nothing recorded was kept; otherwise it is rewritten listing what
// was kept, so that a later run finishes the work.
void Desinstala(const RespostasInstalacao &respostas, const LinhaComando &linha,
                ResultadoManutencao &resultado);

} // namespace korva::instalador
