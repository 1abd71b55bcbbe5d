/*
 * Tracks the stages of an installation and the journal that holds the system folder, writing each
 * stage's result as it ends. PreparaSistema checks the path, creates the folders, locks the
 * folder, extracts the files and says which phase follows. Conecta, ListaLida and ModuloExtraido
 * record the later stages. The journal is the shared state: while it is held, Anota refreshes the
 * run's record after each stage; a change of folder or Encerra releases it.
 */
#include "installer/instalacao/FasesInstalacao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/instalacao/PassosInstalacao.h"
#include "installer/registro/Diario.h"
#include "installer/registro/ResumoExecucao.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"

namespace korva::instalador {

FasesInstalacao::FasesInstalacao() = default;

FasesInstalacao::~FasesInstalacao() = default;

void FasesInstalacao::Confirma(const RespostasInstalacao &escolhas) {
    ResumoExecucao::DefineEscolhas(escolhas);
}

// With no journal held the path is empty.
korva::CaminhoWindows FasesInstalacao::PastaSistema() const {
    return diario ? diario->PastaSistema() : korva::CaminhoWindows();
}

// The stage is always recorded in etapas; the run's record is refreshed only while a journal is
// held.
void FasesInstalacao::Anota(const QString &etapa, CodigoSaida resultado) {
    etapas.Registra(etapa, resultado);
    if (diario)
        ResumoExecucao::AtualizaRegistro();
}

// The folder is locked at most once: a journal already held answers true without comparing
// folders, which is why PreparaSistema drops a journal for another folder first. On failure, the
// code TravaPastaDoSistema set is recorded under the folder stage.
bool FasesInstalacao::TravaPasta(const korva::CaminhoWindows &pastaSistema) {
    if (diario)
        return true;
    CodigoSaida falha = CodigoSaida::Instalado;
    diario = TravaPastaDoSistema(pastaSistema, falha);
    if (!diario)
        etapas.Registra(kEtapaPastas, falha);
    return diario != nullptr;
}

FasesInstalacao::Seguinte FasesInstalacao::PreparaSistema(const SelecaoSistema &selecao,
                                                          const QString &servidor,
                                                          const QString &caminhoBanco,
                                                          AcompanhamentoPassos &acompanhamento,
                                                          QString &gv_PastaSistema) {
    // Another folder than the one held (another edition or drive): the folder left behind has
    // its record written already, each phase wrote it, and its journal goes.
    const korva::CaminhoWindows pasta = PastaDoSistema(selecao.unidade, selecao.edicao);
    if (PastaSistema() != pasta)
        diario.reset();
    bool completo = false;
    // An untrusted path ends the run before any folder is created, recorded under the folder
    // stage.
    if (!CaminhoDoSistemaConfiavel(selecao)) {
        etapas.Registra(kEtapaPastas, CodigoSaida::CaminhoNaoConfiavel);
        return Seguinte::Encerrada;
    }
    try {
        const bool pastas = CriaPastasDoSistema(selecao, acompanhamento, gv_PastaSistema);
        etapas.Registra(kEtapaPastas,
                        pastas ? CodigoSaida::Instalado : CodigoSaida::PastaNaoCriada);
        if (!pastas || !TravaPasta(pasta))
            return Seguinte::Encerrada;
        // The record is refreshed once the folder is locked, before any file is extracted.
        ResumoExecucao::AtualizaRegistro();
        completo =
            DescompactaArquivosDoSistema(pasta, selecao, servidor, caminhoBanco, acompanhamento);
    } catch (...) {
        Anota(kEtapaArquivos, CodigoSaida::FalhaDescompactacao);
        throw;
    }
    Anota(kEtapaArquivos, completo ? CodigoSaida::Instalado : CodigoSaida::FalhaDescompactacao);
    if (!completo)
        return Seguinte::ArquivosIncompletos;
    // The Fb25 client goes on to the connection phase. Any other client ends here with the
    // completion box, which a silent application object answers at once.
    if (selecao.firebird == GeracaoFirebird::Fb25)
        return Seguinte::Conexao;
    korva::Application().MessageBox("Instalação concluída com sucesso.", korva::TituloPrograma,
                                    korva::MB_OK);
    etapas.Conclui();
    return Seguinte::Concluida;
}

// A connection that raises is recorded as FalhaConexao, then the exception goes on up.
bool FasesInstalacao::Conecta(TDMServer &servidor, const ConfiguracaoCliente &configuracao,
                              ObservadorOperacoes &observador) {
    bool conectado = false;
    try {
        conectado = ConectaSistema(servidor, PastaSistema(), configuracao, observador);
    } catch (...) {
        Anota(kEtapaConexao, CodigoSaida::FalhaConexao);
        throw;
    }
    Anota(kEtapaConexao, conectado ? CodigoSaida::Instalado : CodigoSaida::FalhaConexao);
    return conectado;
}

void FasesInstalacao::IniciaModulos() {
    etapas.Conclui();
}

// The module list is recorded without refreshing the run's record.
void FasesInstalacao::ListaLida(bool lida) {
    etapas.Registra(kEtapaListaModulos, lida ? CodigoSaida::Instalado : CodigoSaida::FalhaModulo);
}

// Each program is its own stage, named by EtapaModulo.
void FasesInstalacao::ModuloExtraido(const QString &programa, bool completo) {
    Anota(EtapaModulo(programa), completo ? CodigoSaida::Instalado : CodigoSaida::FalhaModulo);
}

// Releasing the journal empties PastaSistema, so a later TravaPasta locks the folder again.
void FasesInstalacao::Encerra() {
    diario.reset();
}

} // namespace korva::instalador
