/*
 * Holds one row per mode of a run without windows and finds a mode's row. It also runs a
 * maintenance mode through its row's function and logs the message that function leaves in the
 * result.
 */
#include "installer/execucao/ModosExecucao.h"

#include "installer/log/LogInstalador.h"
#include "installer/manutencao/Atualizacao.h"
#include "installer/manutencao/Desinstalacao.h"
#include "installer/manutencao/Reparo.h"

#include <algorithm>
#include <iterator>

namespace korva::instalador {

namespace {

using Modo = LinhaComando::Modo;

// Lookup searches by mode, so row order does not matter. Instala and Verifica have no maintenance
// function.
const ModoExecucao kModos[] = {
    {Modo::Instala, "instalacao", "Instalação concluída.",
     "A instalação não foi concluída (código %1: %2).", nullptr},
    {Modo::Verifica, "verificacao", "Verificação concluída: a instalação pedida seria concluída.",
     "A instalação pedida não seria concluída (código %1: %2).", nullptr},
    {Modo::Atualiza, "atualizacao", "Atualização concluída.",
     "A atualização não foi concluída (código %1: %2).", Atualiza},
    {Modo::Repara, "reparo", "Reparo concluído.", "O reparo não foi concluído (código %1: %2).",
     Repara},
    {Modo::Desinstala, "desinstalacao", "Desinstalação concluída.",
     "A desinstalação não foi concluída (código %1: %2).", Desinstala},
};

} // namespace

// Every mode looked up must have a row in kModos.
const ModoExecucao &DescricaoDoModo(LinhaComando::Modo modo) {
    return *std::find_if(std::begin(kModos), std::end(kModos),
                         [modo](const ModoExecucao &m) { return m.modo == modo; });
}

// Only a mode whose row has a function may come here, as ExecutaPelosArgumentos checks through
// modo.manutencao. The function fills the default-built result, and its message is logged at info
// level on Instalado, critical otherwise.
ResultadoManutencao ExecutaManutencao(const RespostasInstalacao &respostas,
                                      const LinhaComando &linha) {
    ResultadoManutencao resultado;
    DescricaoDoModo(linha.modo).manutencao(respostas, linha, resultado);
    if (resultado.codigo == CodigoSaida::Instalado)
        qCInfo(korvaInstalador).noquote() << resultado.mensagem;
    else
        qCCritical(korvaInstalador).noquote() << resultado.mensagem;
    return resultado;
}

} // namespace korva::instalador
