#pragma once

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/escolhas/CodigosSaida.h"
#include "installer/escolhas/Edicoes.h"
#include "installer/escolhas/RespostasInstalacao.h"
#include "installer/instalacao/FasesInstalacao.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class TZK_TextEdit;

namespace korva::instalador {

class GrupoRadio;
class TFrmConfigModulos;

// The installer wizard: one window, four pages (system selection, folders and files,
// database connection, modules), moved between by code only.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // Pre-fills the wizard from answers already checked against the selection rules: the
    // selection page as an installation without windows would take it, the connection fields
    // once the connection page is loaded.
    void PreencheRespostas(const RespostasInstalacao &respostas);
    // How the installation stands: each step's latest outcome, the exit code of the window.
    CodigoSaida CodigoSaidaAtual() const { return fases.Codigo(); }

signals:
    // The choices confirmed so far ("Avançar" on the selection page, fields written to
    // KORVA_CLIENTE.INI, modules extracted), each time they are confirmed.
    void Escolhas(const RespostasInstalacao &confirmadas);
    // The window was closed while the connection waited for the server: the run must end now,
    // with CodigoSaidaAtual().
    void FechadaNaEsperaDaConexao();

public slots:
    void RdGrpSelecaoSistemaClick();
    void BtnAvancarSistemaClick();
    void BtnVoltaConfigConexaoClick();
    void BtnTestarConexaoClick();
    void BtnAvancarConexaoClick();

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    void FormCreate();
    void CriaMoldura();
    void CriaPaginaSelecaoSistema();
    void CriaPaginaPastas();
    void CriaPaginaConexao();
    QWidget *NovaPagina(const QString &nome);

    void AjustaOpcaoDLLsAntigas();
    void VoltaParaSelecao();
    // The choices confirmed so far go to the installation and to whoever listens.
    void ConfirmaEscolhas();
    void CarregaConfiguracaoConexao();
    // Writes the file and connects, with the progress window shown while the server answers:
    // the part shared by "Testar" and "Avançar".
    bool TentaConexao();
    void ListaModulosLida(bool lida);
    void ModuloExtraido(const QString &escolha, bool completa);
    TZK_TextEdit *CampoDaConexao(CampoConexao campo) const;

    Edicao EdicaoSelecionada() const;
    QChar UnidadeSelecionada() const;
    SelecaoSistema Selecao() const;

    QString gv_PastaSistema;
    RespostasInstalacao respostasConexao; // connection fields given beforehand, until shown
    RespostasInstalacao confirmadas;
    // The phases the pages run; it holds the system folder's journal while the window is open
    // (the folder chosen last).
    FasesInstalacao fases;
    bool esperandoConexao = false;

    QStackedWidget *PgCntrlPrincipal;
    QWidget *TbShtSelecaoSistema;
    QWidget *TbShtPastas;
    QWidget *TbShtConexao;
    QWidget *TbShtExtrairModulo;
    TFrmConfigModulos *FrmConfigModulos = nullptr;
    QLabel *LblVersao;

    GrupoRadio *RdGrpSelecaoSistema;
    GrupoRadio *RdGrpFirebird;
    QCheckBox *ChkBxExtrairArquivosAntigos;
    QComboBox *JvDrive;
    QPushButton *BtnAvancarSistema;

    QLabel *LblAcao;
    QLabel *LblPasta;

    QGroupBox *cxGroupBox1;
    TZK_TextEdit *ZK_TextEdit_ApelidoConexao;
    TZK_TextEdit *ZK_TextEdit_NomeServidorBD;
    TZK_TextEdit *ZK_TextEdit_CaminhoBD;
    QPushButton *BtnVoltaConfigConexao;
    QPushButton *BtnTestarConexao;
    QPushButton *BtnAvancarConexao;
};

} // namespace korva::instalador
