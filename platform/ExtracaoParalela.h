#pragma once

#include "platform/Caminho.h"
#include "platform/ExtracaoEntrada.h"

#include <QString>

#include <zip.h>

#include <vector>

namespace korva {

// Extracts the planned entries of `arquivo` (host path; already open as `zip`). Archives worth
// it are spread over the processor's cores, one extra archive handle per extra thread, the
// largest entries first; small ones stay on the calling thread. Raises ErroCompactacao with
// the failure of the first failed entry in archive order: every entry before it is extracted
// (entries after it may be too), and a failed entry leaves no file behind. With
// ModoExtracao::SoConfere the same work is done on the same threads, and nothing is written.
void ExtraiTarefas(const CaminhoLocal &arquivo, zip_t *zip, const std::vector<Tarefa> &tarefas,
                   ModoExtracao modo);

} // namespace korva
