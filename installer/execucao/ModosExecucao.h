#pragma once

#include "installer/escolhas/LinhaComando.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/manutencao/Manutencao.h"

namespace korva::instalador {

// What each mode of a run without windows is: how its result names it, its last line, and for
// the maintenance modes the work it does on an installed system folder. One row per mode.
struct ModoExecucao {
    using Manutencao = void (*)(const RespostasInstalacao &, const LinhaComando &,
                                ResultadoManutencao &);

    LinhaComando::Modo modo;
    const char *nome;      // as the run's result names the mode
    const char *sucesso;   // the run's last line when it ends well
    const char *falha;     // when it fails: %1 the exit code, %2 its meaning
    Manutencao manutencao; // nullptr for an installation and its check
};

const ModoExecucao &DescricaoDoModo(LinhaComando::Modo modo);

// The maintenance run the command line asks for (--atualiza, --repara or --desinstala) on the
// answers: the mode's result, with its message logged.
ResultadoManutencao ExecutaManutencao(const RespostasInstalacao &respostas,
                                      const LinhaComando &linha);

} // namespace korva::instalador
