/*
 * Builds the operation lists of an installation and runs the folder, archive, link, journal and
 * connection steps over them, for the wizard and the run without windows alike. Every step hands
 * its list to ExecutaOperacoes with an observer. ExecutaLista decides which failures come back as
 * exceptions and which as false. Progress goes to an AcompanhamentoPassos and warnings go through
 * the application's message box, so callers only choose the next step from the answer.
 */
#include "installer/instalacao/PassosInstalacao.h"

#include "installer/arquivos/ArquivosSistema.h"
#include "installer/arquivos/InventarioPasta.h"
#include "installer/arquivos/untLib_Arquivos.h"
#include "installer/log/LogInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/operacoes/OperacoesArquivo.h"
#include "installer/operacoes/OperacoesSistema.h"
#include "installer/registro/Diario.h"

#include "shared/ui/Informacao.h"

#include "platform/Aplicacao.h"
#include "platform/GravaArquivo.h"
#include "platform/Recursos.h"
#include "platform/Unidades.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace korva::instalador {

namespace {

// Shown as the action label both before unpacking starts and again when an archive is done.
const QString kDescompactando = "Descompactando arquivos";

// Marks one archive as done, then holds the labels for a second and pumps messages so a window can
// repaint them before the next step.
void MostraDescompactado(AcompanhamentoPassos &acompanhamento) {
    acompanhamento.MostraAcao(kDescompactando);
    acompanhamento.MostraPasta("Arquivos descompactados com sucesso.");
    korva::Application().Sleep(1000);
    korva::Application().ProcessMessages();
}

// Runs one list of the install; true when it completed. A failure of an operation before
// `toleradaDesde` is raised again, a later one has been reported by its operation.
bool ExecutaLista(const ListaOperacoes &operacoes, ObservadorOperacoes &observador,
                  std::size_t toleradaDesde) {
    const ResultadoOperacoes resultado = ExecutaOperacoes(operacoes, observador);
    // A failure after fewer than `toleradaDesde` completed operations is rethrown. With 1 on a
    // runtime list, a failed write (none completed) raises and a failed unpack (one completed)
    // answers false. With 0 no failure can raise, since the count is never below zero.
    if (!resultado.completo && resultado.executadas < toleradaDesde)
        std::rethrow_exception(resultado.erro);
    return resultado.completo;
}

// The folders page while the folder operations run: each path shown with a pass of the message
// pump before it, a 500 ms pause after it; the system folder and the log's place once they
// exist.
class ProgressoPastas : public ObservadorOperacoes {
public:
    // Indexes `pastas` by operation index, so the list must come from PastasDoSistema with the
    // same drive and edition as the operations; all three references must outlive the observer.
    ProgressoPastas(const QList<korva::CaminhoWindows> &pastas,
                    AcompanhamentoPassos &acompanhamento, QString &gv_PastaSistema)
        : pastas(pastas), acompanhamento(acompanhamento), gv_PastaSistema(gv_PastaSistema) {}
    void Inicia(std::size_t indice, const Operacao &) override {
        acompanhamento.MostraPasta(pastas[qsizetype(indice)].texto());
        korva::Application().ProcessMessages();
    }
    void Conclui(std::size_t indice, const Operacao &) override {
        qCInfo(korvaInstalador).noquote() << "Pasta pronta:" << pastas[qsizetype(indice)].texto();
        // Index 1 is the system folder and index 3 its LOG folder; gv_PastaSistema switches from
        // the folder word to the full path only after the pause.
        if (indice == 3) // <system folder>\LOG: the install log has its place now
            LogInstalacao::DefinePastaSistema(pastas[1]);
        korva::Application().Sleep(500);
        if (indice == 1)
            gv_PastaSistema = pastas[1].texto();
    }

private:
    const QList<korva::CaminhoWindows> &pastas;
    AcompanhamentoPassos &acompanhamento;
    QString &gv_PastaSistema;
};

} // namespace

AcompanhamentoPassos::~AcompanhamentoPassos() = default;

// One OpCriaPasta per folder, in PastasDoSistema's order, which ProgressoPastas' indices rely on.
ListaOperacoes OperacoesPastas(const SelecaoSistema &selecao) {
    ListaOperacoes operacoes;
    for (const korva::CaminhoWindows &pasta : PastasDoSistema(selecao.unidade, selecao.edicao))
        operacoes.push_back(std::make_unique<OpCriaPasta>(pasta));
    return operacoes;
}

ListaOperacoes OperacoesRuntime(const korva::CaminhoWindows &pastaSistema, const QString &recurso,
                                const QString &arquivoZip) {
    const korva::CaminhoWindows zip = pastaSistema / arquivoZip;
    // fromRawData wraps the resource's bytes without copying them, so the list must not outlive
    // the resource's data.
    const QByteArrayView bytes = korva::Recurso(recurso);
    ListaOperacoes operacoes;
    operacoes.push_back(std::make_unique<OpGravaArquivo>(
        zip, QByteArray::fromRawData(bytes.data(), bytes.size()), true));
    operacoes.push_back(
        std::make_unique<OpDescompacta>(pastaSistema, arquivoZip, TamanhoDeclarado(bytes)));
    operacoes.push_back(std::make_unique<OpApagaArquivo>(zip));
    return operacoes;
}

ListaOperacoes OperacoesConexao(TDMServer &servidor, const korva::CaminhoWindows &pastaSistema,
                                const ConfiguracaoCliente &configuracao) {
    ListaOperacoes operacoes;
    operacoes.push_back(std::make_unique<OpGravaConfiguracaoCliente>(pastaSistema, configuracao));
    operacoes.push_back(std::make_unique<OpConecta>(servidor, pastaSistema));
    return operacoes;
}

bool CriaPastasDoSistema(const SelecaoSistema &selecao, AcompanhamentoPassos &acompanhamento,
                         QString &gv_PastaSistema) {
    // The folder label is cleared first, and gv_PastaSistema holds the edition's folder word until
    // ProgressoPastas replaces it.
    acompanhamento.MostraPasta(QString());
    gv_PastaSistema = DadosDaEdicao(selecao.edicao).palavraPasta;
    const QList<korva::CaminhoWindows> pastas = PastasDoSistema(selecao.unidade, selecao.edicao);
    const ListaOperacoes operacoes = OperacoesPastas(selecao);
    ProgressoPastas progresso(pastas, acompanhamento, gv_PastaSistema);
    // ExecutaOperacoes is called directly, not through ExecutaLista, so a folder that cannot be
    // made never raises: it stops the list and the warning naming the drive is shown.
    if (ExecutaOperacoes(operacoes, progresso).completo)
        return true;
    korva::Application().MessageBox(QString("Não foi possível criar a pasta do sistema em %1\r\n"
                                            "Verifique suas permissões de usuário no Windows\r\n"
                                            "e tente novamente")
                                        .arg(selecao.unidade),
                                    korva::TituloPrograma, korva::MB_OK | korva::MB_ICONWARNING);
    return false;
}

bool DescompactaArquivosDoSistema(const korva::CaminhoWindows &pastaSistema,
                                  const SelecaoSistema &selecao, const QString &servidor,
                                  const QString &caminhoBanco,
                                  AcompanhamentoPassos &acompanhamento) {
    acompanhamento.MostraAcao(kDescompactando);
    acompanhamento.MostraPasta("Arquivos.zip");
    korva::Application().ProcessMessages();

    ObservadorOperacoes semProgresso; // the labels follow whole archives
    bool completo = true;
    const korva::CaminhoWindows antigo = pastaSistema / "antigo.zip";
    // The existence check goes through the host path from NoHost; an antigo.zip already there
    // means the old archive is skipped and only logged.
    if (selecao.dllsAntigas && QFileInfo::exists(korva::NoHost(antigo).texto())) {
        qCInfo(korvaInstalador).noquote()
            << antigo.texto() << "já existe: os arquivos do sistema antigo não são extraídos";
    } else if (selecao.dllsAntigas) {
        completo = ExecutaLista(OperacoesRuntime(pastaSistema, "ARQ_ZIP_ANTIGO", "antigo.zip"),
                                semProgresso, 1);
        if (completo)
            MostraDescompactado(acompanhamento);
        // The connection files are adjusted even when the old archive failed to unpack; with
        // tolerance 1 a failure of this single operation is raised.
        ListaOperacoes conexoes;
        conexoes.push_back(std::make_unique<OpAjustaConexoes>(
            pastaSistema, selecao.edicao, selecao.firebird, servidor, caminhoBanco));
        ExecutaLista(conexoes, semProgresso, 1);
    }
    // The current archive is tried whatever happened to the old one: a failed write raises, a
    // failed unpack only clears `novo`.
    const bool novo =
        ExecutaLista(OperacoesRuntime(pastaSistema, "ARQ_ZIP_NOVO", "novo.zip"), semProgresso, 1);
    ListaOperacoes driver;
    driver.push_back(std::make_unique<OpCopiaDriver>(pastaSistema));
    // Tolerance 0 and an ignored answer: a driver that cannot be copied neither raises nor changes
    // the result.
    ExecutaLista(driver, semProgresso, 0);
    if (novo)
        MostraDescompactado(acompanhamento);
    // Without dllsAntigas `completo` stays true, so the answer then rests on the current archive
    // alone.
    return completo && novo;
}

bool CaminhoDoSistemaConfiavel(const SelecaoSistema &selecao) {
    try {
        // RecusaLinkAtePastaSistema raises ErroDiario on a link; only that error is caught, logged
        // and shown, and any other exception passes on.
        RecusaLinkAtePastaSistema(PastaDoSistema(selecao.unidade, selecao.edicao));
        return true;
    } catch (const ErroDiario &erro) {
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        korva::Application().MessageBox(erro.mensagem(), korva::TituloPrograma,
                                        korva::MB_OK | korva::MB_ICONWARNING);
        return false;
    }
}

std::unique_ptr<Diario> TravaPastaDoSistema(const korva::CaminhoWindows &pastaSistema,
                                            CodigoSaida &falha) {
    try {
        // `falha` is written only on failure, so the caller's value stands when the journal is
        // taken.
        return Diario::Abre(pastaSistema);
    } catch (const ErroDiario &erro) {
        falha = erro.Codigo();
        qCCritical(korvaInstalador).noquote() << erro.mensagem();
        korva::Application().MessageBox(erro.mensagem(), korva::TituloPrograma,
                                        korva::MB_OK | korva::MB_ICONWARNING);
        return nullptr;
    }
}

bool ConectaSistema(TDMServer &servidor, const korva::CaminhoWindows &pastaSistema,
                    const ConfiguracaoCliente &configuracao, ObservadorOperacoes &observador) {
    // Tolerance 1: a KORVA_CLIENTE.INI that cannot be written raises, while a failed connection
    // answers false.
    return ExecutaLista(OperacoesConexao(servidor, pastaSistema, configuracao), observador, 1);
}

} // namespace korva::instalador
