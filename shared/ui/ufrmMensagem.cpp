#include "shared/ui/ufrmMensagem.h"

#include "shared/ui/EnderecosAjuda.h"
#include "shared/ui/IconesMensagem.h"
#include "shared/ui/Informacao.h"
#include "shared/ui/JanelaSQL.h"
#include "shared/ui/LinhasExibidas.h"
#include "shared/ui/ListaImagens.h"

#include "platform/Aplicacao.h"
#include "platform/ArquivoIni.h"
#include "platform/Cores.h"
#include "platform/Unidades.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

using namespace korva;

namespace {

const QColor AzulFormulario(0x13, 0x73, 0xA9);
constexpr int LarguraCliente = 504;
constexpr int AlturaCliente = 156;
constexpr int AlturaPnlBotoes = 40;
constexpr int LarguraMemo = 453;
constexpr int AlturaLinhaExtra = 16;
constexpr int AlturaMaxima = 700;
constexpr int AlturaPnlMensagemChkBx = 22;
constexpr int RespostaConfirmada = 10;

const char EstiloBotaoOpcao[] = R"(
QPushButton {
    background: #F5F8FB; color: #10314D;
    border: 1px solid #0B4F78; border-radius: 3px; padding: 0 6px;
}
QPushButton:hover { background: #FFF3D1; }
QPushButton:focus { border: 1px solid #F19F56; }
QPushButton:default { background: #FBCC68; border-color: #B97A12; }
QPushButton:pressed { background: #F19F56; }
QPushButton:disabled { background: #D5DEE6; color: #7D8B98; border-color: #9AAEC0; }
)";

const char EstiloBotaoRapido[] = R"(
QToolButton { border: 1px solid transparent; border-radius: 3px; background: transparent; }
QToolButton:hover { border-color: #7FB2D6; background: #2386BF; }
QToolButton:pressed { background: #0E5C88; }
)";

const char EstiloBotaoSQL[] = R"(
QToolButton {
    font-size: 6pt; font-weight: bold; color: #0B4F78;
    border: 1px solid #98B4D1; border-radius: 2px; background: #EEF4FA;
}
QToolButton:hover { background: #FFF3D1; }
QToolButton:pressed { background: #F19F56; }
)";

// The answers that the confirmation box holds back until it is ticked: OK, Retry, Yes.
bool AguardaConfirmacao(const QPushButton &botao) {
    const int resposta = botao.property("Tag").toInt();
    return resposta == IDOK || resposta == IDRETRY || resposta == IDYES;
}

QFrame *NovoPainel(const char *nome, QWidget *pai, const QRect &area, const QColor &cor) {
    auto *painel = new QFrame(pai);
    painel->setObjectName(nome);
    painel->setGeometry(area);
    QPalette paleta = painel->palette();
    paleta.setColor(QPalette::Window, cor);
    painel->setPalette(paleta);
    painel->setAutoFillBackground(true);
    return painel;
}

QLabel *NovoRotulo(const char *nome, QWidget *pai, const QRect &area, const QString &texto) {
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(nome);
    rotulo->setGeometry(area);
    return rotulo;
}

QToolButton *NovoBotaoRapido(const char *nome, QWidget *pai, const QRect &area, const QString &dica,
                             const QIcon &glifo) {
    auto *botao = new QToolButton(pai);
    botao->setObjectName(nome);
    botao->setGeometry(area);
    botao->setToolTip(dica);
    botao->setIcon(glifo);
    botao->setIconSize(QSize(22, 22));
    botao->setAutoRaise(true);
    botao->setFocusPolicy(Qt::NoFocus);
    botao->setStyleSheet(EstiloBotaoRapido);
    return botao;
}

void DefineCorTexto(QWidget &componente, const QColor &cor) {
    QPalette paleta = componente.palette();
    paleta.setColor(QPalette::WindowText, cor);
    componente.setPalette(paleta);
}

} // namespace

TFrmMensagem::TFrmMensagem(QWidget *dono)
    : QDialog(dono, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowStaysOnTopHint) {
    setObjectName("FrmMensagem");
    CriaComponentes();
    ObservaComponentes();
    FormCreate();
}

void TFrmMensagem::CriaComponentes() {
    setFixedSize(LarguraCliente, AlturaCliente);
    setFont(QFont("Tahoma", 8));
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, AzulFormulario);
    setPalette(paleta);
    setAutoFillBackground(true);

    ImgLstMensagem = new ListaImagens(ImagensMensagem(), this);
    ImgLstMensagem->setObjectName("ImgLstMensagem");

    PnlBotoes = NovoPainel(
        "PnlBotoes", this,
        QRect(0, AlturaCliente - AlturaPnlBotoes, LarguraCliente, AlturaPnlBotoes), AzulFormulario);
    Panel1 = NovoPainel("Panel1", this, QRect(5, 5, 494, 84), Qt::white);

    ImgMensagem = NovoRotulo("ImgMensagem", Panel1, QRect(5, 5, 32, 32), QString());
    ImgMensagem->setAlignment(Qt::AlignCenter);

    SpdBtnAjuda = NovoBotaoRapido("SpdBtnAjuda", PnlBotoes, QRect(67, 2, 30, 32),
                                  "Ir para página de ajuda", GlifoAjuda());
    Label1 = NovoRotulo("Label1", PnlBotoes, QRect(5, 4, 60, 13), "Mensagem:");
    Label1->adjustSize();
    LblNumeroMensagem = NovoRotulo("LblNumeroMensagem", PnlBotoes, QRect(5, 21, 55, 13), QString());
    LblNumeroMensagem->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    for (QLabel *rotulo : {Label1, LblNumeroMensagem})
        DefineCorTexto(*rotulo, Qt::white);
    SpdBtnCopiarMensagem = NovoBotaoRapido("SpdBtnCopiarMensagem", PnlBotoes, QRect(99, 5, 30, 30),
                                           "Copiar mensagem", GlifoCopiar());
    SpdBtnEnviarEmail =
        NovoBotaoRapido("SpdBtnEnviarEmail", PnlBotoes, QRect(131, 6, 30, 30),
                        "Enviar mensagem por email para Suporte da MONTREL", GlifoEnviarEmail());

    PnlMensagemChkBx = NovoPainel("PnlMensagemChkBx", this, QRect(5, 93, 493, 22), Qt::white);
    PnlMensagemChkBx->hide();
    ChkBxConfirmacao = new QCheckBox(PnlMensagemChkBx);
    ChkBxConfirmacao->setObjectName("ChkBxConfirmacao");
    ChkBxConfirmacao->setGeometry(32, 2, 461, 17);
    ChkBxConfirmacao->hide();
    LblAbrirLocalArquivo = NovoRotulo("LblAbrirLocalArquivo", PnlMensagemChkBx,
                                      QRect(196, 3, 101, 13), "Abrir local do arquivo");
    LblAbrirLocalArquivo->setAlignment(Qt::AlignCenter);
    LblAbrirLocalArquivo->setToolTip("Abrir a pasta onde o arquivo foi gravado.");
    LblAbrirLocalArquivo->setCursor(Qt::PointingHandCursor);
    DefineCorTexto(*LblAbrirLocalArquivo, Qt::black);
    LblAbrirLocalArquivo->hide();

    TmrTempoEspera = new QTimer(this);
    TmrTempoEspera->setObjectName("TmrTempoEspera");
    TmrTempoEspera->setSingleShot(true);

    MmMensagem = new QPlainTextEdit(Panel1);
    MmMensagem->setObjectName("MmMensagem");
    MmMensagem->setFrameShape(QFrame::NoFrame);
    MmMensagem->setReadOnly(true);
    MmMensagem->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MmMensagem->setFocusPolicy(Qt::ClickFocus);
    MmMensagem->setFont(QFont("Verdana", 9));
    MmMensagem->document()->setDocumentMargin(1);
    MmMensagem->setProperty("Tag", 0);
    DefineAlturaPainel(Panel1->height());

    const char *nomesOpcoes[] = {"BtnOpcao1", "BtnOpcao2", "BtnOpcao3"};
    QPushButton **botoes[] = {&BtnOpcao1, &BtnOpcao2, &BtnOpcao3};
    for (int i = 0; i < 3; ++i) {
        auto *botao = new QPushButton(PnlBotoes);
        botao->setObjectName(nomesOpcoes[i]);
        botao->setGeometry(168 + 113 * i, 8, 109, 25);
        botao->setAutoDefault(false);
        botao->setStyleSheet(EstiloBotaoOpcao);
        botao->hide();
        connect(botao, &QPushButton::clicked, this, [this, botao] { BtnOpcaoClick(*botao); });
        *botoes[i] = botao;
    }

    SpdBtnSQL = new QToolButton(Panel1);
    SpdBtnSQL->setObjectName("SpdBtnSQL");
    SpdBtnSQL->setGeometry(2, 42, 21, 18);
    SpdBtnSQL->setText("SQL");
    SpdBtnSQL->setFocusPolicy(Qt::NoFocus);
    SpdBtnSQL->setStyleSheet(EstiloBotaoSQL);
    SpdBtnSQL->hide();
}

void TFrmMensagem::ObservaComponentes() {
    connect(TmrTempoEspera, &QTimer::timeout, this, [this] { BtnOpcaoClick(*BtnOpcao3); });
    connect(ChkBxConfirmacao, &QCheckBox::clicked, this, &TFrmMensagem::ChkBxConfirmacaoClick);
    connect(SpdBtnCopiarMensagem, &QToolButton::clicked, this,
            &TFrmMensagem::SpdBtnCopiarMensagemClick);
    connect(SpdBtnAjuda, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnAjudaClick);
    connect(SpdBtnSQL, &QToolButton::clicked, this, &TFrmMensagem::SpdBtnSQLClick);
    // Key preview: the form sees every key before the focused control.
    for (QWidget *componente : findChildren<QWidget *>())
        componente->installEventFilter(this);
}

void TFrmMensagem::FormCreate() {
    Resposta = -1;
    setWindowTitle(QString::fromLatin1(TituloPrograma));
    TmrTempoEspera->stop();
    TmrTempoEspera->setInterval(0);
    SpdBtnEnviarEmail->hide();
}

QList<QPushButton *> TFrmMensagem::BotoesOpcao() const {
    return {BtnOpcao1, BtnOpcao2, BtnOpcao3};
}

bool TFrmMensagem::MostraLink() const {
    return ChkBxConfirmacao->text().isEmpty() &&
           !LblAbrirLocalArquivo->property("HelpKeyword").toString().isEmpty();
}

bool TFrmMensagem::SemOpcaoDeResposta() const {
    for (QPushButton *botao : BotoesOpcao())
        if (botao->isVisibleTo(this))
            return false;
    return !MostraLink();
}

void TFrmMensagem::setVisible(bool visible) {
    // Decided before the window appears, when its frame can still change.
    const bool caixaFechar = SemOpcaoDeResposta();
    if (visible && !isVisible() && windowFlags().testFlag(Qt::WindowCloseButtonHint) != caixaFechar)
        setWindowFlag(Qt::WindowCloseButtonHint, caixaFechar);
    QDialog::setVisible(visible);
}

void TFrmMensagem::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    FormShow();
}

void TFrmMensagem::FormShow() {
    const auto repinta = qScopeGuard([this] { update(); });

    ChkBxConfirmacao->hide();
    LblAbrirLocalArquivo->hide();
    PnlMensagemChkBx->hide();
    if (!ChkBxConfirmacao->text().isEmpty()) {
        ChkBxConfirmacao->show();
        PnlMensagemChkBx->show();
        for (QPushButton *botao : BotoesOpcao())
            if (botao->isVisibleTo(this) && AguardaConfirmacao(*botao))
                botao->setEnabled(false);
    } else if (MostraLink()) {
        PnlMensagemChkBx->show();
        LblAbrirLocalArquivo->show();
    }

    if (TmrTempoEspera->interval() != 0)
        TmrTempoEspera->start();

    const int larguraTexto = LarguraMemo - MmMensagem->verticalScrollBar()->sizeHint().width() -
                             2 * int(MmMensagem->document()->documentMargin());
    const int linhas = LinhasExibidas(MmMensagem->toPlainText(), MmMensagem->font(), larguraTexto);
    if (linhas > 4) {
        const int alturaAnterior = height();
        setFixedHeight(qMin(alturaAnterior + AlturaLinhaExtra * (linhas - 4), AlturaMaxima));
        DefineAlturaPainel(Panel1->height() + height() - alturaAnterior);
        if (PnlMensagemChkBx->isVisibleTo(this))
            PnlMensagemChkBx->move(PnlMensagemChkBx->x(), MmMensagem->height() + 9);
    }
    if (!PnlMensagemChkBx->isVisibleTo(this)) {
        setFixedHeight(height() - AlturaPnlMensagemChkBx);
        DefineAlturaPainel(Panel1->height() - AlturaPnlMensagemChkBx);
    }

    const auto podeFocar = [this](QPushButton *botao) {
        return botao->isVisibleTo(this) && botao->isEnabled();
    };
    if (BtnOpcao3->isDefault()) {
        if (podeFocar(BtnOpcao3))
            BtnOpcao3->setFocus();
    } else if (BtnOpcao2->isDefault()) {
        if (podeFocar(BtnOpcao2))
            BtnOpcao2->setFocus();
    } else if (podeFocar(BtnOpcao1)) {
        BtnOpcao1->setFocus();
    }
    Centraliza();
}

// Panel1 and the memo aligned to its right edge, at full height.
void TFrmMensagem::DefineAlturaPainel(int altura) {
    Panel1->resize(Panel1->width(), altura);
    MmMensagem->setGeometry(Panel1->width() - LarguraMemo, 0, LarguraMemo, altura);
}

// Over the active window of the program, or in the middle of the screen.
void TFrmMensagem::Centraliza() {
    const QWidget *principal = QApplication::activeWindow();
    QRect area;
    if (principal && principal != this)
        area = principal->frameGeometry();
    else if (const QScreen *tela = screen())
        area = tela->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void TFrmMensagem::resizeEvent(QResizeEvent *evento) {
    QDialog::resizeEvent(evento);
    PnlBotoes->setGeometry(0, height() - AlturaPnlBotoes, width(), AlturaPnlBotoes);
}

void TFrmMensagem::BtnOpcaoClick(QPushButton &botao) {
    Responde(ChkBxConfirmacao->isChecked() ? RespostaConfirmada : botao.property("Tag").toInt());
}

// The first answer wins: it is copied into the memo's Tag, where ExibeMensagem reads it, and
// the dialog closes.
void TFrmMensagem::Responde(int resposta) {
    if (Resposta > 0)
        return;
    Resposta = resposta;
    MmMensagem->setProperty("Tag", Resposta);
    done(Resposta);
}

void TFrmMensagem::ChkBxConfirmacaoClick() {
    for (QPushButton *botao : BotoesOpcao())
        if (AguardaConfirmacao(*botao))
            botao->setEnabled(ChkBxConfirmacao->isChecked());
}

bool TFrmMensagem::eventFilter(QObject *alvo, QEvent *evento) {
    if (alvo == LblAbrirLocalArquivo && EventoLink(*evento))
        return true;
    // A key travels up from the focused control to its parents; only its first stop counts.
    auto *componente = qobject_cast<QWidget *>(alvo);
    if (evento->type() == QEvent::KeyPress && componente &&
        componente->focusPolicy() != Qt::NoFocus) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            return TeclaEnter(*componente);
    }
    return QDialog::eventFilter(alvo, evento);
}

void TFrmMensagem::keyPressEvent(QKeyEvent *evento) {
    const bool enter = evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter;
    if (enter && !focusWidget() && TeclaEnter(*this))
        return;
    QDialog::keyPressEvent(evento);
}

// Enter: an OK-only third button answers at once, even while it waits for the confirmation
// box. The read-only memo passes the focus on. A focused option button is pressed, as a
// focused button is; elsewhere the key goes on to the default button.
bool TFrmMensagem::TeclaEnter(QWidget &alvo) {
    if (BtnOpcao3->isVisibleTo(this) && BtnOpcao3->property("Tag").toInt() == IDOK)
        BtnOpcaoClick(*BtnOpcao3);
    if (&alvo == MmMensagem) {
        focusNextChild();
        return true;
    }
    auto *botao = qobject_cast<QPushButton *>(&alvo);
    if (botao && BotoesOpcao().contains(botao)) {
        botao->click();
        return true;
    }
    return false;
}

bool TFrmMensagem::EventoLink(QEvent &evento) {
    switch (evento.type()) {
    case QEvent::Enter:
    case QEvent::Leave: {
        const bool sobre = evento.type() == QEvent::Enter;
        QFont fonte = LblAbrirLocalArquivo->font();
        fonte.setUnderline(sobre);
        LblAbrirLocalArquivo->setFont(fonte);
        DefineCorTexto(*LblAbrirLocalArquivo, sobre ? QColor(0x00, 0x00, 0x80) : Qt::black);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent &>(evento).button() != Qt::LeftButton)
            return false;
        LblAbrirLocalArquivoClick();
        return true;
    default:
        return false;
    }
}

void TFrmMensagem::LblAbrirLocalArquivoClick() {
    // The result of the shell request, like a path on a drive that is not mapped, is ignored.
    try {
        Application().AbreNoShell(
            korva::NoHost(
                korva::CaminhoWindows(LblAbrirLocalArquivo->property("HelpKeyword").toString()))
                .texto());
    } catch (const ErroUnidade &) {
    }
    Responde(IDOK);
}

void TFrmMensagem::SpdBtnCopiarMensagemClick() {
    Application().setTextoAreaTransferencia(MmMensagem->toPlainText().replace('\n', "\r\n"));
    MostraInformacao("Mensagem copiada para área de transferência.");
}

void TFrmMensagem::SpdBtnAjudaClick() {
    const CaminhoLocal caminho =
        CaminhoLocal(QCoreApplication::applicationDirPath()) / "KORVA_CLIENTE.INI";
    if (!QFileInfo::exists(caminho.texto())) {
        MostraInformacao("Não foi possível localizar o arquivo KORVA_CLIENTE.INI");
        return;
    }
    QString base = ArquivoIni(caminho).LeTexto("PARÂMETROS", "AJUDA");
    if (base.isEmpty())
        base = BaseAjudaMensagens();
    Application().AbreNoShell(EnderecoAjudaMensagem(base, LblNumeroMensagem->text().trimmed()));
}

void TFrmMensagem::SpdBtnSQLClick() {
    JanelaSQL janela(SpdBtnSQL->property("HelpKeyword").toString(), this);
    Application().ShowModal(janela);
}

void TFrmMensagem::closeEvent(QCloseEvent *evento) {
    if (Resposta <= 0 && SemOpcaoDeResposta())
        Responde(IDCANCEL);
    evento->setAccepted(Resposta > 0);
}

// Escape has no binding, except in a dialog that offers no other way out.
void TFrmMensagem::reject() {
    if (SemOpcaoDeResposta())
        Responde(IDCANCEL);
}
