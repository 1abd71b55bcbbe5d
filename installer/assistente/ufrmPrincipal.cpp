/*
 * Builds the installer's fixed-size main window: a header and footer around a stack of four pages
 * (system selection, folders, connection, module extraction), moved from page to page by the
 * buttons' handlers. The choices build up in `confirmadas`, and each time more are confirmed the
 * whole set goes to `fases` and out through the Escolhas signal. Avançar on the selection page
 * runs the system phase, which reports progress on the folder labels, then opens the connection
 * page. Testar and Avançar there run the connection through `fases` under ProgressoConexao. A
 * successful Avançar embeds the module form, created once, in the last page.
 */
#include "installer/assistente/ufrmPrincipal.h"

#include "installer/arquivos/ConfiguracaoCliente.h"
#include "installer/arquivos/untDLL.h"
#include "installer/assistente/EstiloOffice2010Azul.h"
#include "installer/assistente/Fontes.h"
#include "installer/assistente/GrupoRadio.h"
#include "installer/assistente/Logotipos.h"
#include "installer/assistente/ufrmConfigModulos.h"
#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"
#include "installer/escolhas/EscolhasInstalacao.h"
#include "installer/instalacao/PassosInstalacao.h"
#include "installer/log/LogInstalador.h"
#include "installer/operacoes/Operacoes.h"

#include "shared/ui/Informacao.h"
#include "shared/ui/RotuloElidido.h"
#include "shared/ui/ufrmProcessando.h"
#include "shared/ui/untZK_TextEdit.h"

#include "platform/Aplicacao.h"
#include "platform/Cores.h"
#include "platform/Unidades.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>

namespace korva::instalador {

namespace {

// Creates a label of type Rotulo at (x, y) sized to its text; Rotulo must accept (text, parent)
// like QLabel, which is how RotuloElidido is used on the folders page.
template <typename Rotulo = QLabel>
Rotulo *NovoRotulo(const QString &nome, const QString &texto, QWidget *pai, int x, int y) {
    auto *rotulo = new Rotulo(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->move(x, y);
    rotulo->adjustSize();
    return rotulo;
}

// A raised horizontal separator two pixels high, used by the frame footer and the folders page.
QFrame *NovoBevel(const QString &nome, QWidget *pai, int x, int y, int largura) {
    auto *linha = new QFrame(pai);
    linha->setObjectName(nome);
    linha->setFrameStyle(QFrame::HLine | QFrame::Raised);
    linha->setGeometry(x, y, largura, 2);
    return linha;
}

// Every button of the window is 75x25 and differs only by its top-left corner.
QPushButton *NovoBotao(const QString &nome, const QString &texto, QWidget *pai, int x, int y) {
    auto *botao = new QPushButton(texto, pai);
    botao->setObjectName(nome);
    botao->setGeometry(x, y, 75, 25);
    return botao;
}

// Binds a signal to an event handler of the form; an error escaping the handler is shown as
// the standard error box.
template <typename Emissor, typename Sinal>
void Liga(Emissor *emissor, Sinal sinal, TForm1 *form, void (TForm1::*manipulador)()) {
    // The form is the connection's context object, so Qt drops the connection when the form is
    // destroyed.
    QObject::connect(emissor, sinal, form, [form, manipulador] {
        korva::ExecutaEvento([&] { (form->*manipulador)(); });
    });
}

// The look shared by the three fields of the connection page; the label stands left of the
// edit.
void ConfiguraCampoConexao(TZK_TextEdit &campo, const QString &legenda) {
    campo.setFont(Fonte("Verdana", 12, true));
    campo.setEstilo({korva::CorWindows(13743256), Qt::white});
    campo.setEstiloFoco({korva::CorWindows(7452927), korva::CorWindows(13828095)});
    campo.setPosicaoLabel(poslLeft);
    korva::RotuloZK *rotulo = campo.ZK_Label();
    rotulo->setText(legenda);
    rotulo->resize(250, 22);
    rotulo->setFont(Fonte("Arial", 12));
    rotulo->setCorTexto(korva::CorWindows(5581568));
    rotulo->setEstilo({korva::CorWindows(13743256), korva::CorWindows(15588813)});
    rotulo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Focus is given only to a field that is enabled and visible at the moment of the call.
void FocaSePuder(QWidget *campo) {
    if (campo->isEnabled() && campo->isVisible())
        campo->setFocus();
}

// Widgets here are placed by absolute geometry with no layout, so a label is resized to each new
// text.
void DefineTexto(QLabel *rotulo, const QString &texto) {
    rotulo->setText(texto);
    rotulo->adjustSize();
}

// The folders page's labels follow the folder and archive steps.
class RotulosPastas : public AcompanhamentoPassos {
public:
    // The labels are not owned: they belong to the folders page, and this object lives only for
    // one PreparaSistema call.
    RotulosPastas(QLabel *acao, QLabel *pasta) : acao(acao), pasta(pasta) {}
    void MostraAcao(const QString &texto) override { DefineTexto(acao, texto); }
    void MostraPasta(const QString &texto) override { DefineTexto(pasta, texto); }

private:
    QLabel *acao;
    QLabel *pasta;
};

// The connection page while its operations run: the choices confirmed once the file is
// written; while the server answers, the page waits under the progress window and the message
// pump keeps running.
class ProgressoConexao : public ObservadorOperacoes {
public:
    ProgressoConexao(QWidget *pagina, std::function<void()> gravado)
        : pagina(pagina), gravado(std::move(gravado)) {}
    // Closing again in the destructor means the page is re-enabled even when the run stops before
    // operation 1 concludes or fails.
    ~ProgressoConexao() override { Fecha(); }
    // Only operation 1, the server step, disables the page and opens the progress window.
    void Inicia(std::size_t indice, const Operacao &) override {
        if (indice != 1)
            return;
        pagina->setEnabled(false);
        processando =
            AbreProcessando(pagina->window(), "Conectando ao banco de dados...", false, 100);
        // One pass of the pump paints the disabled page and the progress window before the server
        // step goes on.
        korva::Application().ProcessMessages();
    }
    // Operation 0 concluding calls `gravado` to record the choices; any other index concluding
    // ends the wait.
    void Conclui(std::size_t indice, const Operacao &) override {
        if (indice == 0)
            gravado();
        else
            Fecha();
    }
    // A failure at any index ends the wait, so the page never stays disabled after an error.
    void Falha(std::size_t, const Operacao &, const QString &) override { Fecha(); }

private:
    void Fecha() {
        FechaProcessando(processando);
        pagina->setEnabled(true);
    }
    QWidget *pagina;
    std::function<void()> gravado;
    // QPointer becomes null if the progress window is destroyed elsewhere.
    QPointer<QWidget> processando;
};

} // namespace

// The pages are built before FormCreate, which sets their defaults and reads their widgets.
TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle("KORVA - Instalador");
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // 644x297 holds the 48-pixel header, the 195-pixel page stack (y 48 to 243), the separator at
    // y 249 and the footer.
    setFixedSize(644, 297);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, korva::CorWindows(14738270));
    setPalette(paleta);
    setFont(Fonte("Tahoma", 11));
    setStyleSheet(EstiloOffice2010Azul());

    CriaMoldura();
    CriaPaginaSelecaoSistema();
    CriaPaginaPastas();
    CriaPaginaConexao();
    // The module page starts empty; BtnAvancarConexaoClick places the module form in it on first
    // use.
    TbShtExtrairModulo = NovaPagina("TbShtExtrairModulo");
    FormCreate();
    // Centres the window: the available area's centre minus the window's own centre (322, 148).
    move(screen()->availableGeometry().center() - rect().center());
}

TForm1::~TForm1() = default;

void TForm1::CriaMoldura() {
    auto *Panel1 = new QLabel("       Instalador de Sistemas - KORVA", this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 644, 48);
    Panel1->setFont(Fonte("Times New Roman", 29, true));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setStyleSheet(QString("color: %1;").arg(korva::CorWindows(8404992).name()));

    auto *Image1 = new QLabel(Panel1);
    Image1->setObjectName("Image1");
    Image1->setGeometry(1, 1, 48, 46);
    Image1->setPixmap(LogotipoQuadrado(48, 46));

    PgCntrlPrincipal = new QStackedWidget(this);
    PgCntrlPrincipal->setObjectName("PgCntrlPrincipal");
    PgCntrlPrincipal->setGeometry(0, 48, 644, 195);

    NovoBevel("Bevel1", this, 0, 249, 644);
    LblVersao = NovoRotulo("LblVersao", "", this, 18, 276);

    auto *Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    // Places the name logo 8 pixels from the right edge and 4 from the bottom: x = 644 - 153 - 8 =
    // 483, y = 297 - 41 - 4 = 252.
    Image2->setGeometry(644 - 153 - 8, 297 - 41 - 4, 153, 41);
    Image2->setPixmap(LogotipoNome(153, 41));
}

// Pages join the stack in the order of the calls; the stack's index order is never read, pages are
// always chosen by pointer.
QWidget *TForm1::NovaPagina(const QString &nome) {
    auto *pagina = new QWidget(PgCntrlPrincipal);
    pagina->setObjectName(nome);
    PgCntrlPrincipal->addWidget(pagina);
    return pagina;
}

void TForm1::CriaPaginaSelecaoSistema() {
    TbShtSelecaoSistema = NovaPagina("TbShtSelecaoSistema");
    QStringList edicoes;
    // EdicaoSelecionada casts the group's index straight back to Edicao, so the items have to
    // follow kEdicoes in the enum's own order.
    for (Edicao e : kEdicoes)
        edicoes << DadosDaEdicao(e).legenda;

    RdGrpSelecaoSistema = new GrupoRadio(" Selecione o sistema ", edicoes, TbShtSelecaoSistema);
    RdGrpSelecaoSistema->setObjectName("RdGrpSelecaoSistema");
    RdGrpSelecaoSistema->setGeometry(20, 19, 165, 118);
    RdGrpSelecaoSistema->setFont(Fonte("Verdana", 13));
    RdGrpSelecaoSistema->setItemIndex(IndiceNoGrupo(Edicao::Tondera));

    // Selecao casts this index to GeracaoFirebird in the same way, so "1.5" and "2.5" must stay in
    // the enum's order.
    RdGrpFirebird = new GrupoRadio("Versão do Firebird", {"1.5", "2.5"}, TbShtSelecaoSistema);
    RdGrpFirebird->setObjectName("RdGrpFirebird");
    RdGrpFirebird->setGeometry(212, 19, 148, 96);
    RdGrpFirebird->setFont(Fonte("Verdana", 13));
    RdGrpFirebird->setItemIndex(IndiceNoGrupo(GeracaoFirebird::Fb25));

    ChkBxExtrairArquivosAntigos =
        new QCheckBox("Extrair DLLs do sistema antigo", TbShtSelecaoSistema);
    ChkBxExtrairArquivosAntigos->setObjectName("ChkBxExtrairArquivosAntigos");
    ChkBxExtrairArquivosAntigos->move(28, 152);
    ChkBxExtrairArquivosAntigos->adjustSize();
    ChkBxExtrairArquivosAntigos->setChecked(true);

    auto *Label2 =
        NovoRotulo("Label2", "Selecione o local de instalação", TbShtSelecaoSistema, 382, 19);
    Label2->setFont(Fonte("Verdana", 12));
    Label2->setStyleSheet("color: black;");
    Label2->adjustSize();

    JvDrive = new QComboBox(TbShtSelecaoSistema);
    JvDrive->setObjectName("JvDrive");
    JvDrive->setGeometry(382, 37, 192, 22);
    const QIcon icone = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const korva::Unidade &u : korva::TabelaUnidades()) {
        // A drive whose host folder is missing is listed, but cannot be chosen.
        JvDrive->addItem(
            icone,
            QString(u.disponivel ? "Disco Local (%1:)" : "Disco Local (%1:) - indisponível")
                .arg(u.letra),
            u.letra);
        // count() - 1 is the item just added; its data holds the drive letter and its tooltip the
        // host folder.
        JvDrive->setItemData(JvDrive->count() - 1, u.pasta, Qt::ToolTipRole);
        if (!u.disponivel)
            qobject_cast<QStandardItemModel *>(JvDrive->model())
                ->item(JvDrive->count() - 1)
                ->setEnabled(false);
    }
    // findData gives -1 when the initial drive is not listed; qMax turns that into 0, the first
    // drive.
    JvDrive->setCurrentIndex(qMax(0, JvDrive->findData(korva::UnidadeInicial())));

    BtnAvancarSistema = NovoBotao("BtnAvancarSistema", "Avançar", TbShtSelecaoSistema, 531, 131);

    setTabOrder(RdGrpSelecaoSistema, RdGrpFirebird);
    setTabOrder(RdGrpFirebird, ChkBxExtrairArquivosAntigos);
    setTabOrder(ChkBxExtrairArquivosAntigos, JvDrive);
    setTabOrder(JvDrive, BtnAvancarSistema);

    // Both groups share one handler, because a change to either decides whether the Firebird
    // choice and the DLL box stay editable.
    Liga(RdGrpSelecaoSistema, &GrupoRadio::clicked, this, &TForm1::RdGrpSelecaoSistemaClick);
    Liga(RdGrpFirebird, &GrupoRadio::clicked, this, &TForm1::RdGrpSelecaoSistemaClick);
    Liga(BtnAvancarSistema, &QPushButton::clicked, this, &TForm1::BtnAvancarSistemaClick);
}

// The folders page has only labels; RotulosPastas updates them while PreparaSistema runs.
void TForm1::CriaPaginaPastas() {
    TbShtPastas = NovaPagina("TbShtPastas");
    const QString navy = QString("color: %1;").arg(QColor(Qt::darkBlue).name());
    LblAcao = NovoRotulo<RotuloElidido>("LblAcao", "Criando pastas", TbShtPastas, 24, 22);
    NovoBevel("Bevel2", TbShtPastas, 24, 41, 369);
    LblPasta = NovoRotulo<RotuloElidido>("LblPasta", "Pasta", TbShtPastas, 24, 49);
    for (QLabel *rotulo : {LblAcao, LblPasta}) {
        // A path longer than the page is cut, whole in its tooltip.
        rotulo->setMaximumWidth(width() - 2 * 24);
        rotulo->setFont(Fonte("Tahoma", 12));
        rotulo->setStyleSheet(navy);
        rotulo->adjustSize();
    }
}

void TForm1::CriaPaginaConexao() {
    TbShtConexao = NovaPagina("TbShtConexao");
    cxGroupBox1 = new QGroupBox("Configuração da conexão com o banco de dados ", TbShtConexao);
    cxGroupBox1->setObjectName("cxGroupBox1");
    cxGroupBox1->setGeometry(10, 1, 596, 137);
    cxGroupBox1->setFont(Fonte("Verdana", 12));

    // Each row names the member that receives the new field, its object name, its caption and its
    // top edge inside the group box.
    const struct {
        TZK_TextEdit **campo;
        const char *nome;
        const char *rotulo;
        int y;
    } campos[] = {
        {&ZK_TextEdit_ApelidoConexao, "ZK_TextEdit_ApelidoConexao", " Apelido da Conexão", 32},
        {&ZK_TextEdit_NomeServidorBD, "ZK_TextEdit_NomeServidorBD",
         " IP ou Nome do Servidor do Banco de Dados", 60},
        {&ZK_TextEdit_CaminhoBD, "ZK_TextEdit_CaminhoBD", " Caminho e nome do Banco de Dados", 92},
    };
    for (const auto &c : campos) {
        auto *campo = new TZK_TextEdit(cxGroupBox1);
        campo->setObjectName(c.nome);
        ConfiguraCampoConexao(*campo, QString::fromUtf8(c.rotulo));
        campo->setGeometry(260, c.y, 300, 22);
        *c.campo = campo;
    }

    BtnVoltaConfigConexao = NovoBotao("BtnVoltaConfigConexao", "Voltar", TbShtConexao, 20, 131);
    BtnTestarConexao = NovoBotao("BtnTestarConexao", "Testar", TbShtConexao, 435, 131);
    BtnAvancarConexao = NovoBotao("BtnAvancarConexao", "Avançar", TbShtConexao, 531, 131);
    // The group box reaches y 138 (1 + 137) and the buttons start at y 131, so it is lowered to
    // keep the buttons clickable above it.
    cxGroupBox1->lower();

    setTabOrder(ZK_TextEdit_ApelidoConexao, ZK_TextEdit_NomeServidorBD);
    setTabOrder(ZK_TextEdit_NomeServidorBD, ZK_TextEdit_CaminhoBD);
    // Tab runs through the fields and then to Avançar, before Testar and Voltar.
    setTabOrder(ZK_TextEdit_CaminhoBD, BtnAvancarConexao);
    setTabOrder(BtnAvancarConexao, BtnTestarConexao);
    setTabOrder(BtnTestarConexao, BtnVoltaConfigConexao);

    Liga(BtnVoltaConfigConexao, &QPushButton::clicked, this, &TForm1::BtnVoltaConfigConexaoClick);
    Liga(BtnTestarConexao, &QPushButton::clicked, this, &TForm1::BtnTestarConexaoClick);
    Liga(BtnAvancarConexao, &QPushButton::clicked, this, &TForm1::BtnAvancarConexaoClick);
}

// Restores the default selection, clears gv_Database and creates the server module with the form
// as its parent.
void TForm1::FormCreate() {
    PgCntrlPrincipal->setCurrentWidget(TbShtSelecaoSistema);
    RdGrpSelecaoSistema->setItemIndex(IndiceNoGrupo(Edicao::Tondera));
    RdGrpFirebird->setItemIndex(IndiceNoGrupo(GeracaoFirebird::Fb25));
    gv_Database.clear();
    DMServer = new TDMServer(this);
    DefineTexto(LblVersao,
                "Versão: " + ObtemVersaoArquivo(QCoreApplication::applicationFilePath(), "BUILD"));
}

Edicao TForm1::EdicaoSelecionada() const {
    return static_cast<Edicao>(RdGrpSelecaoSistema->ItemIndex());
}

QChar TForm1::UnidadeSelecionada() const {
    return JvDrive->currentData().toChar();
}

// Falcira and Joq lock Firebird to 2.5, and Joq also locks the old-DLL box off; Tondera frees the
// Firebird choice and lets it decide the box.
void TForm1::RdGrpSelecaoSistemaClick() {
    switch (EdicaoSelecionada()) {
    case Edicao::Falcira:
        RdGrpFirebird->setItemIndex(IndiceNoGrupo(GeracaoFirebird::Fb25));
        RdGrpFirebird->setEnabled(false);
        break;
    case Edicao::Joq:
        RdGrpFirebird->setItemIndex(IndiceNoGrupo(GeracaoFirebird::Fb25));
        RdGrpFirebird->setEnabled(false);
        ChkBxExtrairArquivosAntigos->setChecked(false);
        ChkBxExtrairArquivosAntigos->setEnabled(false);
        break;
    case Edicao::Tondera:
        RdGrpFirebird->setEnabled(true);
        AjustaOpcaoDLLsAntigas();
        break;
    }
}

// Firebird 1.5 forces the old DLLs on and locks the box; 2.5 resets the box to unchecked and lets
// the operator change it.
void TForm1::AjustaOpcaoDLLsAntigas() {
    const bool firebird15 = RdGrpFirebird->ItemIndex() == IndiceNoGrupo(GeracaoFirebird::Fb15);
    ChkBxExtrairArquivosAntigos->setChecked(firebird15);
    ChkBxExtrairArquivosAntigos->setEnabled(!firebird15);
}

// The selection page takes the answers at once; the connection answers are kept until
// CarregaConfiguracaoConexao uses them.
void TForm1::PreencheRespostas(const RespostasInstalacao &respostas) {
    const SelecaoSistema selecao = ResolveSelecao(respostas);
    RdGrpSelecaoSistema->setItemIndex(IndiceNoGrupo(selecao.edicao));
    RdGrpFirebird->setItemIndex(IndiceNoGrupo(selecao.firebird));
    RdGrpFirebird->setEnabled(selecao.edicao == Edicao::Tondera);
    ChkBxExtrairArquivosAntigos->setChecked(selecao.dllsAntigas);
    ChkBxExtrairArquivosAntigos->setEnabled(selecao.edicao != Edicao::Joq &&
                                            selecao.firebird == GeracaoFirebird::Fb25);
    // Unlike the constructor there is no fallback: a drive that is not listed gives index -1, and
    // the combo box shows no drive.
    JvDrive->setCurrentIndex(JvDrive->findData(selecao.unidade));
    respostasConexao.apelido = respostas.apelido;
    respostasConexao.servidor = respostas.servidor;
    respostasConexao.banco = respostas.banco;
}

void TForm1::BtnAvancarSistemaClick() {
    const SelecaoSistema selecao = Selecao();
    // Starting from an empty set drops any connection and modules confirmed in an earlier pass
    // through the wizard.
    confirmadas = {};
    confirmadas.sistema = selecao.edicao;
    confirmadas.firebird = selecao.firebird;
    confirmadas.unidade = selecao.unidade;
    confirmadas.dllsAntigas = selecao.dllsAntigas;
    ConfirmaEscolhas();
    PgCntrlPrincipal->setCurrentWidget(TbShtPastas);
    RotulosPastas rotulos(LblAcao, LblPasta);
    FasesInstalacao::Seguinte seguinte;
    try {
        seguinte = fases.PreparaSistema(selecao, ZK_TextEdit_NomeServidorBD->text(),
                                        ZK_TextEdit_CaminhoBD->text(), rotulos, gv_PastaSistema);
    } catch (const std::exception &erro) {
        // The folders page has no buttons: after the error box the operator starts again from
        // the selection page.
        const QString mensagem = QString::fromUtf8(erro.what());
        qCWarning(korvaInstalador) << "Falha ao preparar a pasta do sistema:" << mensagem;
        korva::Application().MostraErro(mensagem);
        VoltaParaSelecao();
        return;
    }
    // Conexao opens the connection page; on incomplete files Firebird 2.5 returns to the selection
    // page and 1.5 closes; Encerrada and Concluida close.
    switch (seguinte) {
    case FasesInstalacao::Seguinte::Conexao:
        CarregaConfiguracaoConexao();
        return;
    case FasesInstalacao::Seguinte::ArquivosIncompletos:
        korva::Application().MessageBox(
            "A instalação não foi concluída: houve falha na descompactação dos arquivos.\r\n"
            "Verifique as mensagens anteriores e execute o instalador novamente.",
            korva::TituloPrograma, korva::MB_OK | korva::MB_ICONWARNING);
        if (selecao.firebird == GeracaoFirebird::Fb25) {
            VoltaParaSelecao();
            return;
        }
        break;
    case FasesInstalacao::Seguinte::Encerrada:
    case FasesInstalacao::Seguinte::Concluida:
        break;
    }
    close();
}

void TForm1::VoltaParaSelecao() {
    PgCntrlPrincipal->setCurrentWidget(TbShtSelecaoSistema);
}

// Each call sends the whole set confirmed so far, not only what changed.
void TForm1::ConfirmaEscolhas() {
    fases.Confirma(confirmadas);
    emit Escolhas(confirmadas);
}

SelecaoSistema TForm1::Selecao() const {
    return {EdicaoSelecionada(), static_cast<GeracaoFirebird>(RdGrpFirebird->ItemIndex()),
            UnidadeSelecionada(), ChkBxExtrairArquivosAntigos->isChecked()};
}

// Values from the client configuration file come first, then every connection answer that was
// given replaces its field.
void TForm1::CarregaConfiguracaoConexao() {
    if (const auto configuracao = LeConfiguracaoCliente(korva::CaminhoWindows(gv_PastaSistema))) {
        ZK_TextEdit_ApelidoConexao->setText(configuracao->apelido);
        ZK_TextEdit_NomeServidorBD->setText(configuracao->servidor);
        ZK_TextEdit_CaminhoBD->setText(configuracao->banco);
    } else {
        // With no configuration file only the database path gets a default; the alias and server
        // keep what the fields already held.
        ZK_TextEdit_CaminhoBD->setText(DadosDaEdicao(EdicaoSelecionada()).caminhoBancoPadrao);
    }
    if (respostasConexao.apelido)
        ZK_TextEdit_ApelidoConexao->setText(*respostasConexao.apelido);
    if (respostasConexao.servidor)
        ZK_TextEdit_NomeServidorBD->setText(*respostasConexao.servidor);
    if (respostasConexao.banco)
        ZK_TextEdit_CaminhoBD->setText(*respostasConexao.banco);
    // The answers fill the fields once: a later visit shows what the operator wrote.
    respostasConexao = {};
    PgCntrlPrincipal->setCurrentWidget(TbShtConexao);
    FocaSePuder(ZK_TextEdit_ApelidoConexao);
}

// Banco and any value outside the three cases give the database path field.
TZK_TextEdit *TForm1::CampoDaConexao(CampoConexao campo) const {
    switch (campo) {
    case CampoConexao::Apelido:
        return ZK_TextEdit_ApelidoConexao;
    case CampoConexao::Servidor:
        return ZK_TextEdit_NomeServidorBD;
    case CampoConexao::Banco:
        break;
    }
    return ZK_TextEdit_CaminhoBD;
}

bool TForm1::TentaConexao() {
    const ConfiguracaoCliente configuracao{ZK_TextEdit_ApelidoConexao->text(),
                                           ZK_TextEdit_NomeServidorBD->text(),
                                           ZK_TextEdit_CaminhoBD->text()};
    // The first empty field stops the attempt before anything is written, and the focus goes to
    // that field.
    if (const auto vazio = PrimeiroCampoVazio(configuracao)) {
        korva::Application().MessageBox(vazio->mensagem, TituloVerificacaoCampos, korva::MB_OK);
        FocaSePuder(CampoDaConexao(vazio->campo));
        return false;
    }
    // The lambda holds `configuracao` by reference, which stays valid because `progresso` is
    // destroyed before this method returns.
    ProgressoConexao progresso(TbShtConexao, [&] {
        confirmadas.apelido = configuracao.apelido;
        confirmadas.servidor = configuracao.servidor;
        confirmadas.banco = configuracao.banco;
        ConfirmaEscolhas();
    });
    esperandoConexao = true;
    // The scope guard clears the flag however Conecta ends, including by an exception.
    const auto fim = qScopeGuard([this] { esperandoConexao = false; });
    return fases.Conecta(*DMServer, configuracao, progresso);
}

// Success is announced here; failure results only in a false return from TentaConexao, with
// nothing more done by this handler.
void TForm1::BtnTestarConexaoClick() {
    if (TentaConexao())
        korva::MostraInformacao("Conexão efetuada com sucesso");
}

// Moves on only after a successful connection, which has also confirmed the connection fields.
void TForm1::BtnAvancarConexaoClick() {
    if (!TentaConexao())
        return;
    if (!FrmConfigModulos) {
        FrmConfigModulos = new TFrmConfigModulos(this);
        FrmConfigModulos->setParent(TbShtExtrairModulo);
        // Qt::Widget turns the form into a plain child, and the zero-margin layout makes it fill
        // the page.
        FrmConfigModulos->setWindowFlags(Qt::Widget);
        auto *disposicao = new QVBoxLayout(TbShtExtrairModulo);
        disposicao->setContentsMargins(0, 0, 0, 0);
        disposicao->addWidget(FrmConfigModulos);
        connect(FrmConfigModulos, &TFrmConfigModulos::ListaLida, this, &TForm1::ListaModulosLida);
        connect(FrmConfigModulos, &TFrmConfigModulos::ResultadoExtracao, this,
                &TForm1::ModuloExtraido);
    }
    // Set on every pass, since the system folder can change between visits; a folder such as
    // X:\Sis becomes X:\Sis\.
    FrmConfigModulos->gv_PastaExtracao = gv_PastaSistema + '\\';
    fases.IniciaModulos();
    PgCntrlPrincipal->setCurrentWidget(TbShtExtrairModulo);
    // Showing the form makes it read the module list and emit ListaLida.
    FrmConfigModulos->show();
}

void TForm1::ListaModulosLida(bool lida) {
    fases.ListaLida(lida);
    // The server module has said why: the connection page is where it is mended.
    if (!lida)
        PgCntrlPrincipal->setCurrentWidget(TbShtConexao);
}

// A choice such as "prog=1.2" reaches the phases as "prog", and the confirmed list keeps the whole
// choice with its version.
void TForm1::ModuloExtraido(const QString &escolha, bool completa) {
    fases.ModuloExtraido(escolha.section('=', 0, 0), completa);
    if (!completa)
        return;
    // value_or starts the list with the first complete module; extracting the same choice twice
    // adds it twice.
    confirmadas.modulos = confirmadas.modulos.value_or(QStringList()) << escolha;
    ConfirmaEscolhas();
}

// esperandoConexao is true only while TentaConexao waits in Conecta, so only a close during that
// wait ends the phases early.
void TForm1::closeEvent(QCloseEvent *evento) {
    QWidget::closeEvent(evento);
    // The server's answer cannot be cut short: the run ends now, the phases done recorded.
    if (esperandoConexao) {
        fases.Encerra();
        emit FechadaNaEsperaDaConexao();
    }
}

// Returns to the selection page without touching the confirmed choices; the next Avançar there
// starts them afresh.
void TForm1::BtnVoltaConfigConexaoClick() {
    VoltaParaSelecao();
}

} // namespace korva::instalador
