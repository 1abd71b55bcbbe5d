#pragma once

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/SelecaoSistema.h"
#include "installer/operacoes/Operacoes.h"

#include <QString>

#include <memory>

namespace korva::instalador {

class Diario;
class InventarioPasta;
class TDMServer;

// What the folder and archive steps show as they go: the wizard's two labels of its folders
// page, or the lines of an installation without windows.
class AcompanhamentoPassos {
public:
    virtual ~AcompanhamentoPassos();
    virtual void MostraAcao(const QString &texto) = 0;
    virtual void MostraPasta(const QString &texto) = 0;
};

// The lists of operations an installation runs, the same for both modes (and for a check of
// what a run would do): the folder tree of the edition on the drive (PastasDoSistema), one
// folder each; a runtime archive resource written into the system folder, unpacked there and
// deleted, its writing undone when the unpacking fails, so that the archive goes also then; the
// connection: KORVA_CLIENTE.INI written, then the server module connected.
ListaOperacoes OperacoesPastas(const SelecaoSistema &selecao);
ListaOperacoes OperacoesRuntime(const korva::CaminhoWindows &pastaSistema, const QString &recurso,
                                const QString &arquivoZip);
ListaOperacoes OperacoesConexao(TDMServer &servidor, const korva::CaminhoWindows &pastaSistema,
                                const ConfiguracaoCliente &configuracao);

// The folder tree of the edition on the drive, one folder at a time: its path shown, one pass
// of the message pump, CriaPasta, a 500 ms pause. gv_PastaSistema holds the folder word at
// first and the system folder once that exists; the install log starts writing once the LOG
// folder exists. The first folder that cannot be created shows the warning "Não foi possível
// criar a pasta do sistema em <drive>..." and answers false.
bool CriaPastasDoSistema(const SelecaoSistema &selecao, AcompanhamentoPassos &acompanhamento,
                         QString &gv_PastaSistema);

// The runtime archives into the system folder: the old-generation
// archive when asked for and no antigo.zip is there (written, unpacked, deleted, then the
// connection files adjusted for the edition with servidor and caminhoBanco, the connection
// page's fields as they stand), then the current archive (written, unpacked, deleted also on
// failure) and the database driver copied beside the program when missing there. Every file
// written is logged. An unpacking failure has shown its own message; answers true when every
// archive written was unpacked. Raises korva::Erro when an archive cannot be written.
bool DescompactaArquivosDoSistema(const korva::CaminhoWindows &pastaSistema,
                                  const SelecaoSistema &selecao, const QString &servidor,
                                  const QString &caminhoBanco,
                                  AcompanhamentoPassos &acompanhamento);

// Whether the system folder of the selection is reached from its drive's root without a link
// on the way (made or not yet); a link is logged and shown, naming the Windows path that holds
// it, and no folder of the tree may be made then.
bool CaminhoDoSistemaConfiavel(const SelecaoSistema &selecao);

// Takes the journal of the system folder for the rest of the run (see Diario), undoing what a
// killed run left first. When another run holds it, or the folder cannot be written or trusted,
// shows (and logs) why and answers nothing: the run ends with the code set in falha
// (CodigoSaida::EmExecucao, CodigoSaida::PastaSemGravacao, CodigoSaida::CaminhoNaoConfiavel).
std::unique_ptr<Diario> TravaPastaDoSistema(const korva::CaminhoWindows &pastaSistema,
                                            CodigoSaida &falha);

// The connection: KORVA_CLIENTE.INI of the system folder written with the configuration, then
// the server module connected to the database it names, each an operation reported to the
// observer. Raises the error of a file that cannot be written; false when the connection
// failed (the connection factory has shown why).
bool ConectaSistema(TDMServer &servidor, const korva::CaminhoWindows &pastaSistema,
                    const ConfiguracaoCliente &configuracao, ObservadorOperacoes &observador);

} // namespace korva::instalador
