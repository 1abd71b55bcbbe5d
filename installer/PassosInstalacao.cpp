#include "PassosInstalacao.h"

#include "Aplicacao.h"
#include "GravaArquivo.h"
#include "ArquivosSistema.h"
#include "Informacao.h"
#include "InventarioPasta.h"
#include "LogInstalacao.h"
#include "ObservadorRegistro.h"
#include "OperacoesArquivo.h"
#include "Recursos.h"
#include "RegistroInstalador.h"
#include "Unidades.h"
#include "untLib_Arquivos.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kDriverBanco = "libdbxfb.so";
const QString kDescompactando = "Descompactando arquivos";

void MostraDescompactado(AcompanhamentoPassos &acompanhamento) {
    acompanhamento.MostraAcao(kDescompactando);
    acompanhamento.MostraPasta("Arquivos descompactados com sucesso.");
    korva::Application().Sleep(1000);
    korva::Application().ProcessMessages();
}

// Writes a runtime archive resource into the system folder, unpacks it there and deletes it,
// also when writing or unpacking fails. A failure is reported by the step that failed.
bool DescompactaRuntime(const QString &pastaSistema, const QString &recurso,
                        const QString &arquivoZip) {
    const QString zipWindows = pastaSistema + '\\' + arquivoZip;
    const QString zip = korva::CaminhoHost(zipWindows);
    const struct Apaga {
        QString arquivo;
        ~Apaga() { QFile::remove(arquivo); }
    } apagaAoSair{zip};
    korva::GravaRecurso(recurso, zipWindows);
    qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << zipWindows;
    const InventarioPasta inventario(korva::CaminhoHost(pastaSistema));
    const bool descompactado = DescompactaArquivo(pastaSistema, "*.*", arquivoZip);
    RegistraArquivosGravados(inventario, pastaSistema);
    if (descompactado)
        qCInfo(korvaInstalador).noquote() << "Descompactado:" << zipWindows;
    else
        qCWarning(korvaInstalador).noquote() << "Falha ao descompactar" << zipWindows;
    return descompactado;
}

void CopiaDriverParaPastaPrograma(const QString &pastaSistema) {
    // An installed program finds the driver in the library folder installed with it (its
    // run-time search path): nothing is written beside it.
    const QString programa = QCoreApplication::applicationDirPath() + '/';
    const QString destino = programa + kDriverBanco;
    if (QFileInfo::exists(destino) ||
        QFileInfo::exists(programa + KORVA_BIN_PARA_LIB + '/' + kDriverBanco))
        return;
    // The program folder may be one the operator cannot write (an installed program): the
    // driver then stays in the system folder, and the log says why.
    try {
        korva::CopiaArquivo(pastaSistema + '\\' + kDriverBanco, destino);
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << destino;
    } catch (const korva::Erro &erro) {
        qCWarning(korvaInstalador).noquote() << erro.mensagem();
    }
}

// The folders page while the folder operations run: each path shown with a pass of the message
// pump before it, a 500 ms pause after it; the system folder and the log's place once they
// exist.
class ProgressoPastas : public ObservadorOperacoes {
public:
    ProgressoPastas(const QStringList &pastas, AcompanhamentoPassos &acompanhamento,
                    QString &gv_PastaSistema)
        : pastas(pastas), acompanhamento(acompanhamento), gv_PastaSistema(gv_PastaSistema) {}
    void Inicia(std::size_t indice, const Operacao &) override {
        acompanhamento.MostraPasta(pastas[qsizetype(indice)]);
        korva::Application().ProcessMessages();
    }
    void Conclui(std::size_t indice, const Operacao &) override {
        qCInfo(korvaInstalador).noquote() << "Pasta pronta:" << pastas[qsizetype(indice)];
        if (indice == 3) // <system folder>\LOG: the install log has its place now
            LogInstalacao::DefinePastaSistema(pastas[1]);
        korva::Application().Sleep(500);
        if (indice == 1)
            gv_PastaSistema = pastas[1];
    }

private:
    const QStringList &pastas;
    AcompanhamentoPassos &acompanhamento;
    QString &gv_PastaSistema;
};

} // namespace

AcompanhamentoPassos::~AcompanhamentoPassos() = default;

bool CriaPastasDoSistema(const SelecaoSistema &selecao, AcompanhamentoPassos &acompanhamento,
                         QString &gv_PastaSistema) {
    acompanhamento.MostraPasta(QString());
    gv_PastaSistema = DadosDaEdicao(selecao.edicao).palavraPasta;
    const QStringList pastas = PastasDoSistema(selecao.unidade, selecao.edicao);
    ListaOperacoes operacoes;
    for (const QString &pasta : pastas)
        operacoes.push_back(std::make_unique<OpCriaPasta>(pasta));
    ProgressoPastas progresso(pastas, acompanhamento, gv_PastaSistema);
    if (ExecutaRegistrando(operacoes, progresso).completo)
        return true;
    korva::Application().MessageBox(QString("Não foi possível criar a pasta do sistema em %1\r\n"
                                            "Verifique suas permissões de usuário no Windows\r\n"
                                            "e tente novamente")
                                        .arg(selecao.unidade),
                                    korva::TituloPrograma, korva::MB_OK | korva::MB_ICONWARNING);
    return false;
}

bool DescompactaArquivosDoSistema(const QString &pastaSistema, const SelecaoSistema &selecao,
                                  const QString &servidor, const QString &caminhoBanco,
                                  AcompanhamentoPassos &acompanhamento) {
    acompanhamento.MostraAcao(kDescompactando);
    acompanhamento.MostraPasta("Arquivos.zip");
    korva::Application().ProcessMessages();

    bool completo = true;
    const QString antigo = pastaSistema + "\\antigo.zip";
    if (selecao.dllsAntigas && QFileInfo::exists(korva::CaminhoHost(antigo))) {
        qCInfo(korvaInstalador).noquote()
            << antigo << "já existe: os arquivos do sistema antigo não são extraídos";
    } else if (selecao.dllsAntigas) {
        completo = DescompactaRuntime(pastaSistema, "ARQ_ZIP_ANTIGO", "antigo.zip");
        if (completo)
            MostraDescompactado(acompanhamento);
        const InventarioPasta inventario(korva::CaminhoHost(pastaSistema));
        AjustaConexoesEdicao(pastaSistema, selecao.edicao, selecao.firebird, servidor,
                             caminhoBanco);
        RegistraArquivosGravados(inventario, pastaSistema);
    }
    const bool novo = DescompactaRuntime(pastaSistema, "ARQ_ZIP_NOVO", "novo.zip");
    CopiaDriverParaPastaPrograma(pastaSistema);
    if (novo)
        MostraDescompactado(acompanhamento);
    return completo && novo;
}

void RegistraArquivosGravados(const InventarioPasta &inventario, const QString &pasta) {
    for (const QString &nome : inventario.Gravados())
        qCInfo(korvaInstalador).noquote() << "Arquivo gravado:" << pasta + '\\' + nome;
}
