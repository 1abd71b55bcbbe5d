/*
 * Shows the application-error dialog and, when the caller gave a complete SMTP account, mails the
 * report before the dialog appears. MostrarErro fills the module globals Conta and SufixoAssunto,
 * builds the report text, then calls FormShow, which sends it through an unshown TFrmMail by way
 * of EnviaRelatorioAutomatico, and finally shows the dialog modally. Printing previews the same
 * stored text and offers a JPEG export by e-mail through the same server. A scope guard makes
 * Conta forget its password whenever the call ends.
 */
#include "korvalib/janelas/MostrarError.h"

#include "korvalib/janelas/EnvioExportacao.h"
#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/JanelaErro.h"
#include "korvalib/janelas/Mail.h"
#include "korvalib/janelas/RelatorioAutomatico.h"
#include "korvalib/janelas/RelatorioErro.h"
#include "korvalib/janelas/TextoRelatorio.h"

#include "platform/Aplicacao.h"
#include "platform/relatorio/VisualizacaoRelatorio.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <memory>

namespace korvalib {

namespace MostrarError {
korva::ContaSMTP Conta;
QString SufixoAssunto;
QPointer<TFrmMostrarErro> FrmMostrarErro;
} // namespace MostrarError

TFrmMostrarErro::TFrmMostrarErro(QWidget *pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmMostrarErro"));
    setWindowTitle(QStringLiteral("KORVA"));
    setFixedSize(540, 286);
    ImagemAtencaoEmMoldura(this, {8, 8, 78, 76});
    RotuloAtencao(this, "Label5", {92, 6, 440, 26});
    Label2 = RotuloAviso(this, "Label2", {92, 34, 440, 50});
    Regua(this, "Bevel2", {8, 90, 524, 2});
    auto *titulo = new QLabel(QStringLiteral("Mensagem de Erro:"), this);
    titulo->setObjectName(QStringLiteral("Label4"));
    QFont negrito(QStringLiteral("Verdana"));
    negrito.setBold(true);
    titulo->setFont(negrito);
    titulo->move(8, 96);
    titulo->adjustSize();
    MemoErro = MemoRelatorio(this, "MemoErro", {8, 114, 524, 126});
    Regua(this, "Bevel3", {8, 246, 524, 2});
    RotuloContato(this, "Label3", {8, 258, 300, 20});
    BtBtnImprimir =
        BotaoJanela(this, "BtBtnImprimir", QStringLiteral("&Imprimir"), {346, 254, 90, 26});
    connect(BtBtnImprimir, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { BtBtnImprimirClick(); }); });
    BitBtn1 = BotaoJanela(this, "BitBtn1", QStringLiteral("&Fechar"), {442, 254, 90, 26});
    BitBtn1->setCursor(Qt::ArrowCursor);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// The stored text is what gets sent and printed; only the memo shows it through TextoExibido.
void TFrmMostrarErro::setTextoRelatorio(const QString &texto) {
    relatorio = texto;
    MemoErro->setPlainText(TextoExibido(texto));
}

void TFrmMostrarErro::FormShow() {
    using namespace MostrarError;
    // With an incomplete account, the e-mail is skipped silently and Label2 keeps its original
    // warning.
    if (!Conta.Completa())
        return;
    // This composer is never shown and is destroyed when FormShow returns.
    TFrmMail composer;
    const bool enviado = EnviaRelatorioAutomatico(
        composer,
        {Conta,
         QStringLiteral("Post Error - ") + SufixoAssunto,
         relatorio,
         {QStringLiteral("\r\r"), QStringLiteral("Korva Send Mail - envio de correio eletrônico"),
          DadosFabricante().copyright}});
    // Label2 changes only when the report was sent; after a failure, the window looks the same as
    // without an account.
    if (enviado)
        MostraAviso(Label2, AvisoRelatorioEnviado());
}

void TFrmMostrarErro::BtBtnImprimirClick() {
    // The layout is built from the stored report, and the preview's export mails JPEG through the
    // same server with the same subject.
    const korva::Relatorio layout = RelatorioErro(relatorio, VarianteRelatorio::Erro);
    korva::VisualizaRelatorio(
        layout, this,
        EnvioPorEmail({korva::FormatoRelatorio::JPEG},
                      QStringLiteral("Post Error - ") + MostrarError::SufixoAssunto,
                      MostrarError::Conta.servidor));
}

void *MostrarErro(const QString &Erro, const QString &Sistema, const QString &Terminal,
                  const QString &Usuario, const QString &Formulario, const QString &EmailRemetente,
                  const QString &SenhaEmail, const QString &ServidorSMTP,
                  const QString &SufixoAssunto) {
    // Freed before the call returns, never later: a deletion left pending would run inside the
    // next modal loop, whichever export or caller window ran it.
    const auto formulario = std::make_unique<TFrmMostrarErro>();
    // FrmMostrarErro points at the form only during this call; it is cleared before the form is
    // freed.
    MostrarError::FrmMostrarErro = formulario.get();
    MostrarError::Conta = {ServidorSMTP, EmailRemetente, SenhaEmail};
    // The guard runs on every exit, including an exception while building the text or sending, so
    // the password is forgotten even then.
    const auto esquece = qScopeGuard([] { MostrarError::Conta.EsqueceSenha(); });
    MostrarError::SufixoAssunto = SufixoAssunto;
    formulario->setTextoRelatorio(TextoRelatorioErro(
        {Sistema, Terminal, Usuario, Formulario, DataHoraRelatorio(QDateTime::currentDateTime())},
        Erro));
    // The report goes out while the window is being shown, before it becomes visible.
    formulario->FormShow();
    // The dialog is shown only after FormShow returns, so the send finishes, or fails, before the
    // window appears.
    korva::Application().ShowModal(*formulario);
    MostrarError::FrmMostrarErro = nullptr;
    return formulario.get();
}

} // namespace korvalib
