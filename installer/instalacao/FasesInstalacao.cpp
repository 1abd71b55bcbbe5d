#include "installer/instalacao/FasesInstalacao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/instalacao/PassosInstalacao.h"
#include "installer/registro/Diario.h"
#include "installer/registro/ResumoExecucao.h"
#include "platform/Aplicacao.h"
#include "shared/ui/Informacao.h"

FasesInstalacao::FasesInstalacao() = default;

FasesInstalacao::~FasesInstalacao() = default;

void FasesInstalacao::Confirma(const RespostasInstalacao &escolhas) {
    ResumoExecucao::DefineEscolhas(escolhas);
}

QString FasesInstalacao::PastaSistema() const {
    return diario ? diario->PastaSistema() : QString();
}

void FasesInstalacao::Anota(const QString &etapa, CodigoSaida resultado) {
    etapas.Registra(etapa, resultado);
    if (diario)
        ResumoExecucao::AtualizaRegistro();
}

bool FasesInstalacao::TravaPasta(const QString &pastaSistema) {
    if (diario)
        return true;
    CodigoSaida falha = csInstalado;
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
    if (PastaSistema() != PastasDoSistema(selecao.unidade, selecao.edicao).value(1))
        diario.reset();
    bool completo = false;
    if (!CaminhoDoSistemaConfiavel(selecao)) {
        etapas.Registra(kEtapaPastas, csCaminhoNaoConfiavel);
        return Seguinte::Encerrada;
    }
    try {
        const bool pastas = CriaPastasDoSistema(selecao, acompanhamento, gv_PastaSistema);
        etapas.Registra(kEtapaPastas, pastas ? csInstalado : csPastaNaoCriada);
        if (!pastas || !TravaPasta(gv_PastaSistema))
            return Seguinte::Encerrada;
        ResumoExecucao::AtualizaRegistro();
        completo = DescompactaArquivosDoSistema(gv_PastaSistema, selecao, servidor, caminhoBanco,
                                                acompanhamento);
    } catch (...) {
        Anota(kEtapaArquivos, csFalhaDescompactacao);
        throw;
    }
    Anota(kEtapaArquivos, completo ? csInstalado : csFalhaDescompactacao);
    if (!completo)
        return Seguinte::ArquivosIncompletos;
    if (selecao.firebird == fb25)
        return Seguinte::Conexao;
    korva::Application().MessageBox("Instalação concluída com sucesso.", korva::TituloPrograma,
                                    korva::MB_OK);
    etapas.Conclui();
    return Seguinte::Concluida;
}

bool FasesInstalacao::Conecta(TDMServer &servidor, const ConfiguracaoCliente &configuracao,
                              ObservadorOperacoes &observador) {
    bool conectado = false;
    try {
        conectado = ConectaSistema(servidor, PastaSistema(), configuracao, observador);
    } catch (...) {
        Anota(kEtapaConexao, csFalhaConexao);
        throw;
    }
    Anota(kEtapaConexao, conectado ? csInstalado : csFalhaConexao);
    return conectado;
}

void FasesInstalacao::IniciaModulos() {
    etapas.Conclui();
}

void FasesInstalacao::ListaLida(bool lida) {
    etapas.Registra(kEtapaListaModulos, lida ? csInstalado : csFalhaModulo);
}

void FasesInstalacao::ModuloExtraido(const QString &programa, bool completo) {
    Anota(EtapaModulo(programa), completo ? csInstalado : csFalhaModulo);
}

void FasesInstalacao::Encerra() {
    diario.reset();
}
