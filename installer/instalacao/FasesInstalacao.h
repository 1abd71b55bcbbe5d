#pragma once

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/escolhas/SelecaoSistema.h"

#include <QString>

#include <memory>

namespace korva::instalador {

class AcompanhamentoPassos;
class Diario;
class ObservadorOperacoes;
class TDMServer;

// An installation's phases in their order, the one order both modes follow: the wizard calls
// each phase when its page asks for it, the run without windows one after the other. The
// folders of the selection come first, then the system folder's journal is taken (held until
// another folder is prepared or the installation ends), then the runtime archives; with the 2.5
// client the connection follows, then the modules. Each phase notes its outcome for the exit
// code and, once the journal is held, has the record of the system folder written at once
// (ResumoExecucao::AtualizaRegistro), so that a window closed, killed or abandoned midway leaves
// a record that a maintenance run accepts. Messages go through the application object; the
// callers show nothing of a phase but its progress and their own pages.
class FasesInstalacao {
public:
    FasesInstalacao();
    ~FasesInstalacao();
    FasesInstalacao(const FasesInstalacao &) = delete;
    FasesInstalacao &operator=(const FasesInstalacao &) = delete;

    // What follows the preparation of the system folder.
    enum class Seguinte {
        Encerrada,           // a folder could not be made or its journal taken: the run ends
        ArquivosIncompletos, // an archive could not be unpacked (its message was shown)
        Conexao,             // the 2.5 client: the connection comes next
        Concluida,           // the 1.5 client: the installation ended, its last message shown
    };

    // The choices confirmed so far (the wizard confirms them page by page): the record's
    // folder, and what the run's result names.
    void Confirma(const RespostasInstalacao &escolhas);

    // The folders of the selection (gv_PastaSistema follows them, see CriaPastasDoSistema),
    // the journal of its system folder, and the runtime archives (servidor and caminhoBanco:
    // the connection page's fields as they stand). Raises korva::Erro when an archive cannot be
    // written, after noting the failure.
    Seguinte PreparaSistema(const SelecaoSistema &selecao, const QString &servidor,
                            const QString &caminhoBanco, AcompanhamentoPassos &acompanhamento,
                            QString &gv_PastaSistema);

    // KORVA_CLIENTE.INI of the system folder and the connection (see ConectaSistema): false
    // when the connection failed; an error writing the file is raised after being noted.
    bool Conecta(TDMServer &servidor, const ConfiguracaoCliente &configuracao,
                 ObservadorOperacoes &observador);

    // The module phase begins: the installation has reached its end, whatever the modules do.
    void IniciaModulos();
    // Whether the module list could be read.
    void ListaLida(bool lida);
    // A module's extraction ended (complete: unpacked with its launcher).
    void ModuloExtraido(const QString &programa, bool completo);

    // The run ends before its phases did: the journal goes, its lock released.
    void Encerra();

    // The exit code so far (see ResultadoEtapas).
    CodigoSaida Codigo() const { return etapas.Codigo(); }
    // The system folder whose journal is held; empty before one.
    korva::CaminhoWindows PastaSistema() const;

private:
    bool TravaPasta(const korva::CaminhoWindows &pastaSistema);
    // Notes the phase's outcome and writes the record of what the run left so far.
    void Anota(const QString &etapa, CodigoSaida resultado);

    ResultadoEtapas etapas;
    std::unique_ptr<Diario> diario;
};

} // namespace korva::instalador
