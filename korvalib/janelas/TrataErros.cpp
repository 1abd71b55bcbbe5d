/*
 * Runs the dialog shown when an update is rejected. HandleReconcileError stores the account and
 * origin texts in the TrataErros module state, then builds the dialog. The dialog's constructor
 * lays out its widgets and calls FormCreate, which reads that state to write the report and, when
 * the account is complete, e-mails it at once. On return, the password is cleared and the dialog's
 * result is turned into a reconcile action. The per-field reconcile controls exist but stay
 * hidden, so the only visible choices are printing and closing.
 */
#include "korvalib/janelas/TrataErros.h"

#include "korvalib/janelas/EnvioExportacao.h"
#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/JanelaErro.h"
#include "korvalib/janelas/Mail.h"
#include "korvalib/janelas/RelatorioAutomatico.h"
#include "korvalib/janelas/RelatorioErro.h"
#include "korvalib/janelas/TextoRelatorio.h"

#include "platform/Aplicacao.h"
#include "platform/relatorio/VisualizacaoRelatorio.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korvalib {

namespace TrataErros {
// Filled by HandleReconcileError before the dialog is built, because the constructor reads these
// values.
korva::ContaSMTP Conta;
QString SufixoAssunto;
QString Sistema;
QString Terminal;
QString Usuario;
QString Formulario;
QString DataHora;
} // namespace TrataErros

namespace {

Q_LOGGING_CATEGORY(lcLib, "korva.lib")

template <typename T> T *Oculto(QWidget *pai, const char *nome) {
    // Owned by `pai` through Qt's parent, so it is freed with the dialog even when the returned
    // pointer is dropped.
    auto *w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->hide();
    return w;
}

} // namespace

QString NomeTipoAtualizacao(int tipo) {
    // The table index is the enum value: 1 gives "Inserted", while 3 or -1 give the empty text.
    static const char *const nomes[] = {"Modified", "Inserted", "Deleted"};
    return tipo >= 0 && tipo < 3 ? QString::fromLatin1(nomes[tipo]) : QString();
}

QString NomeAcaoReconciliacao(int acao) {
    // The order must match the values of AcaoReconciliacao, because the index is the value: 2
    // gives "Merge".
    static const char *const nomes[] = {"Skip", "Abort", "Merge", "Correct", "Cancel", "Refresh"};
    return acao >= 0 && acao < 6 ? QString::fromLatin1(nomes[acao]) : QString();
}

TReconcileErrorForm::TReconcileErrorForm(QObject *dataSet, TipoAtualizacao tipo,
                                         const ErroReconciliacaoTexto &erro, QWidget *pai)
    : QDialog(pai) {
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(QStringLiteral("KORVA - Update Error"));
    setFixedSize(487, 283);
    setPalette(QPalette(palette().color(QPalette::Window)));
    ImagemAtencaoEmMoldura(this, {8, 8, 78, 76});
    RotuloAtencao(this, "Label4", {92, 6, 388, 26});
    Label2 = RotuloAviso(this, "Label2", {92, 34, 388, 50});
    Regua(this, "Bevel2", {8, 90, 471, 2});
    auto *titulo = new QLabel(QStringLiteral("Mensagem de Erro:"), this);
    titulo->setObjectName(QStringLiteral("Label3"));
    titulo->move(8, 96);
    titulo->adjustSize();
    ErrorMsg = MemoRelatorio(this, "ErrorMsg", {8, 114, 471, 122});
    Regua(this, "Bevel3", {8, 242, 471, 2});
    RotuloContato(this, "Label5", {8, 254, 280, 20});
    BitBtn2 = BotaoJanela(this, "BitBtn2", QStringLiteral("&Imprimir"), {293, 250, 90, 26});
    // The print action runs inside korva::ExecutaEvento rather than straight from the click.
    connect(BitBtn2, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { BitBtn2Click(); }); });
    BitBtn3 = BotaoJanela(this, "BitBtn3", QStringLiteral("&Fechar"), {389, 250, 90, 26});
    BitBtn3->setCursor(Qt::ArrowCursor);
    BitBtn3->setDefault(true);
    // Accepting is what makes HandleReconcileError read the selected action, which is Skip here
    // because FormCreate checks the first button it adds.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);

    // Per-field reconcile controls that this dialog keeps hidden.
    ActionGroup = Oculto<QGroupBox>(this, "ActionGroup");
    ActionGroup->setTitle(QStringLiteral(" Reconcile Action "));
    // AdicionaAcao adds to ActionGroup->layout(), which is null unless this layout is installed
    // first.
    new QVBoxLayout(ActionGroup);
    // Button ids are AcaoReconciliacao values, so checkedId() can be cast back to the enum.
    acoes = new QButtonGroup(this);
    UpdateData = Oculto<QTableWidget>(this, "UpdateData");
    ConflictsOnly = Oculto<QCheckBox>(this, "ConflictsOnly");
    ChangedOnly = Oculto<QCheckBox>(this, "ChangedOnly");
    Oculto<QPushButton>(this, "OKBtn");
    Oculto<QPushButton>(this, "CancelBtn");
    Oculto<QLabel>(this, "Label1");
    UpdateType = Oculto<QLabel>(this, "UpdateType");
    for (QCheckBox *caixa : {ConflictsOnly, ChangedOnly})
        connect(caixa, &QCheckBox::clicked, this, [this] { DisplayFieldValues(); });

    // Called last, because it uses every widget made above.
    FormCreate(dataSet, tipo, erro);
}

void TReconcileErrorForm::AdicionaAcao(AcaoReconciliacao acao) {
    // The radio button's id in `acoes` is the enum value, which AcaoSelecionada relies on.
    auto *opcao = new QRadioButton(NomeAcaoReconciliacao(int(acao)), ActionGroup);
    ActionGroup->layout()->addWidget(opcao);
    acoes->addButton(opcao, int(acao));
}

void TReconcileErrorForm::FormCreate(QObject *dataSet, TipoAtualizacao tipo,
                                     const ErroReconciliacaoTexto &erro) {
    using namespace TrataErros;
    // Without a dataset, the default title stays, no actions are added, nothing is sent and the
    // report stays empty; AcaoSelecionada then answers Abort.
    if (!dataSet)
        return;
    setWindowTitle(QStringLiteral("Update Error - %1").arg(dataSet->objectName()));
    UpdateType->setText(NomeTipoAtualizacao(int(tipo)));
    relatorio = TextoRelatorioReconciliacao({Sistema, Terminal, Usuario, Formulario, DataHora},
                                            erro.mensagem, erro.contexto);
    ErrorMsg->setPlainText(TextoExibido(relatorio));
    // colunaAtual and colunaNova stay 0 in this dialog, so both checkboxes are disabled and only
    // Skip, Cancel and Correct are added, in that order.
    ConflictsOnly->setEnabled(colunaAtual > 0);
    ConflictsOnly->setChecked(colunaAtual > 0);
    ChangedOnly->setEnabled(colunaNova > 0);
    for (AcaoReconciliacao acao :
         {AcaoReconciliacao::Skip, AcaoReconciliacao::Cancel, AcaoReconciliacao::Correct})
        AdicionaAcao(acao);
    if (colunaAtual > 0) {
        AdicionaAcao(AcaoReconciliacao::Refresh);
        AdicionaAcao(AcaoReconciliacao::Merge);
    }
    // Three buttons always exist at this point, so constFirst() is valid and checks Skip.
    acoes->buttons().constFirst()->setChecked(true);
    // The row height is the height of a sample text with tall and descending letters, plus 7
    // pixels.
    UpdateData->verticalHeader()->setDefaultSectionSize(
        UpdateData->fontMetrics().boundingRect(QStringLiteral("SWgjp")).height() + 7);

    // When Conta.Completa() is false, nothing is e-mailed and Label2 keeps its text.
    if (!Conta.Completa())
        return;
    // Made only when a send is tried; the dialog owns it as its parent.
    composer = new TFrmMail(this);
    if (EnviaRelatorioAutomatico(*composer,
                                 {Conta,
                                  QStringLiteral("Reconcile Error - ") + SufixoAssunto,
                                  relatorio,
                                  {QStringLiteral(" \r "),
                                   QStringLiteral("Korva Send Mail - envio de correio eletrônico"),
                                   DadosFabricante().copyright}}))
        MostraAviso(Label2, AvisoRelatorioEnviado());
}

AcaoReconciliacao TReconcileErrorForm::AcaoSelecionada() const {
    const int id = acoes->checkedId();
    // With no button checked, checkedId() is -1, which means Abort.
    return id < 0 ? AcaoReconciliacao::Abort : AcaoReconciliacao(id);
}

void TReconcileErrorForm::showEvent(QShowEvent *evento) {
    QDialog::showEvent(evento);
    // DisplayFieldValues returns at once while the dialog is hidden, so the grid is first filled
    // here, once it is on screen.
    DisplayFieldValues();
}

void TReconcileErrorForm::DisplayFieldValues() {
    if (!isVisible())
        return;
    // Keeps at least two columns, so `colunas` below is at least 1 and the division cannot be by
    // zero.
    UpdateData->setColumnCount(qMax(UpdateData->columnCount(), 2));
    UpdateData->setRowCount(1);
    UpdateData->setCurrentCell(0, 1);
    UpdateData->setItem(0, 0, new QTableWidgetItem(QStringLiteral("<No Records>")));
    for (int coluna = 1; coluna < UpdateData->columnCount(); ++coluna)
        UpdateData->setItem(0, coluna, new QTableWidgetItem());
    const int colunas = UpdateData->columnCount() - 1;
    // The width left after column 0 is split evenly. For example, a 400-wide viewport with a
    // 100-wide first column and one other column sets that column to 300 - 1 = 299.
    const int largura = (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / colunas;
    for (int coluna = 1; coluna <= colunas; ++coluna)
        UpdateData->setColumnWidth(coluna, largura - 1);
}

void TReconcileErrorForm::BitBtn2Click() {
    const korva::Relatorio layout = RelatorioErro(relatorio, VarianteRelatorio::Reconciliacao);
    // Only the server goes to the preview's e-mail choice, which offers JPEG and HTML, with the
    // same subject as the automatic report.
    korva::VisualizaRelatorio(
        layout, this,
        EnvioPorEmail({korva::FormatoRelatorio::JPEG, korva::FormatoRelatorio::HTML},
                      QStringLiteral("Reconcile Error - ") + TrataErros::SufixoAssunto,
                      TrataErros::Conta.servidor));
}

AcaoReconciliacao HandleReconcileError(QObject *DataSet, int UpdateKind,
                                       const ErroReconciliacaoTexto &ErroReconciliacao,
                                       const QString &ServidorSMTP, const QString &EmailRemetente,
                                       const QString &SenhaEmail, const QString &SufixoAssunto,
                                       const QString &Sistema, const QString &Terminal,
                                       const QString &Usuario, const QString &Formulario) {
    // The state is set before the dataset check, so even an aborted call overwrites the previous
    // call's texts.
    TrataErros::Conta = {ServidorSMTP, EmailRemetente, SenhaEmail};
    // Runs on every return, so the password stays in Conta only while the call lasts. That covers
    // the automatic send in FormCreate and the modal dialog.
    const auto esquece = qScopeGuard([] { TrataErros::Conta.EsqueceSenha(); });
    TrataErros::SufixoAssunto = SufixoAssunto;
    TrataErros::Sistema = Sistema;
    TrataErros::Terminal = Terminal;
    TrataErros::Usuario = Usuario;
    TrataErros::Formulario = Formulario;
    // Taken once per call; the dialog's report reads this text instead of the clock.
    TrataErros::DataHora = DataHoraRelatorio(QDateTime::currentDateTime());
    if (!DataSet) {
        qCWarning(lcLib) << "HandleReconcileError sem dataset: a atualização é abandonada.";
        return AcaoReconciliacao::Abort;
    }
    // UpdateKind is cast without a check; a value outside 0–2 only leaves UpdateType empty.
    TReconcileErrorForm dialogo(DataSet, TipoAtualizacao(UpdateKind), ErroReconciliacao);
    const int resultado = korva::Application().ShowModal(dialogo);
    // Closing any way other than accepting, such as Esc or the window's close button, gives Abort.
    return resultado == QDialog::Accepted ? dialogo.AcaoSelecionada() : AcaoReconciliacao::Abort;
}

} // namespace korvalib
