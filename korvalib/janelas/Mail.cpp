/*
 * Builds the e-mail composer dialog and runs its send action. The constructor places the widgets
 * at fixed positions and routes button clicks through korva::ExecutaEvento, while an event filter
 * screens sender keystrokes and closes the help panel on a click in it. A send runs
 * FlatSpBtEnviarEmailClick, then the CampoValido checks, then Envia, which builds the message with
 * MontaMensagem and passes it to korva::EnviaEmail with callbacks that drive the gauge and, for a
 * hidden automatic report, a TFrmEnvioRelatorio window. The Mail namespace globals carry the
 * server, blind copy and mode between CriaEMail, the automatic reports and the composer, and
 * EmailEnviado records the last outcome.
 */
#include "korvalib/janelas/Mail.h"

#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/Imagens.h"
#include "korvalib/janelas/JanelaEnvio.h"
#include "korvalib/janelas/TFlatButton.h"

#include "platform/Aplicacao.h"
#include "platform/Cp1252.h"
#include "platform/smtp/ClienteSMTP.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QValidator>

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace korvalib {

namespace Mail {
// CriaEMail sets this to the composer it shows and clears it on return; being a QPointer, it also
// reads null once that dialog is destroyed.
QPointer<TFrmMail> FrmMail;
// Envia uses this as the first field of the account on each send, and CriaEMail overwrites it on
// each call.
QString ServidorSMTP;
// MontaMensagem splits this into blind-copy addresses with korva::EnderecosDaLista; CriaEMail
// clears it, so an interactive mail carries none.
QString CopiaOculta;
// Set true after korva::EnviaEmail returns and false after a thrown failure. It is left as it was
// when a field check stops the send.
bool EmailEnviado = false;
// When this is true, a success shows the support-report notice instead of the plain text, a
// failure shows no message box, and a hidden composer gets the progress window. CriaEMail sets it
// false.
bool ModoRelatorioErro = false;
} // namespace Mail

namespace {

// Send failures are logged here with the exception's own message, before the user sees the
// translated reason.
Q_LOGGING_CATEGORY(lcSmtp, "korva.smtp")

const QString kKorva = QStringLiteral("KORVA");

// Every widget gets its object name here. Tests find widgets by these names, so changing a name
// string breaks them.
template <typename T> T *Cria(QWidget *pai, const char *nome, QRect geometria) {
    auto *w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(geometria);
    return w;
}

// Labels are placed by position only and sized to their text, so a later font change needs another
// adjustSize, as Label4 gets.
QLabel *Rotulo(QWidget *pai, const char *nome, const QString &texto, QPoint posicao) {
    auto *rotulo = new QLabel(texto, pai);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->move(posicao);
    rotulo->adjustSize();
    return rotulo;
}

QGroupBox *Grupo(QWidget *pai, const char *nome, const QString &titulo, QRect geometria) {
    auto *grupo = Cria<QGroupBox>(pai, nome, geometria);
    grupo->setTitle(titulo);
    return grupo;
}

TFlatButton *Botao(QWidget *pai, const char *nome, const QString &texto, QRect geometria) {
    auto *botao = Cria<TFlatButton>(pai, nome, geometria);
    botao->setText(texto);
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

// Characters the sender field refuses, by Windows-1252 code.
bool CodigoRecusado(unsigned char c) {
    // These single codes are refused in addition to the ranges below, and each is found by a
    // linear search.
    static constexpr unsigned char avulsos[] = {47,  162, 163, 166, 167, 168, 170,
                                                176, 178, 179, 185, 186, 208};
    // All ranges are inclusive: 32–44, 58–63, 91–93 and 123–125. For example, code 40 is refused
    // by the first range, while code 45 passes because it is in no range and not in the list.
    return (c >= 32 && c <= 44) || (c >= 58 && c <= 63) || (c >= 91 && c <= 93) ||
           (c >= 123 && c <= 125) ||
           std::find(std::begin(avulsos), std::end(avulsos), c) != std::end(avulsos);
}

// Refuses what the user types or pastes beyond `limite` characters; a text the program sets
// stays whole, as the automatic reports' subjects must.
class LimiteDigitado : public QValidator {
public:
    // The validator's parent is the subject field, so it is deleted together with that field.
    LimiteDigitado(int limite, QObject *pai) : QValidator(pai), limite(limite) {}
    // Only the length is checked. QLineEdit runs validators on user edits but not on setText, so a
    // longer subject set by PreencheRelatorio or CriaEMail stays whole, while typing a 121st
    // character is refused.
    State validate(QString &texto, int &) const override {
        return texto.size() <= limite ? Acceptable : Invalid;
    }

private:
    int limite;
};

// The attachments in the order they were picked: the list holds the latest first.
QStringList AnexosDaLista(const QListWidget &lista) {
    QStringList anexos;
    // Rows are walked from last to first. If A and then B were picked, the list shows B, A and
    // this function answers A, B.
    for (int i = lista.count() - 1; i >= 0; --i)
        anexos.append(lista.item(i)->text());
    return anexos;
}

// The reason under the send failure's fixed text, in Portuguese: the login refused, the server
// not found or not answering, its certificate refused; else the failure's own message.
QString MotivoDaFalha(const std::exception &erro) {
    // Only a korva::ErroSMTP carries a curl code. Any other exception maps to 0, which matches no
    // case, so its own what() text is used.
    const auto *smtp = dynamic_cast<const korva::ErroSMTP *>(&erro);
    switch (smtp ? smtp->codigoCurl() : 0) {
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("O servidor recusou o usuário ou a senha.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor SMTP não foi encontrado.");
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("O servidor SMTP não respondeu.");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
        return QStringLiteral("O certificado do servidor SMTP não foi aceito.");
    default:
        return QString::fromUtf8(erro.what());
    }
}

} // namespace

// The dialog is a fixed 652×402 layout: a 140 px image strip on the left, FlatPnMail holding the
// three groups, the send and cancel buttons below, and a help panel floating over the groups that
// stays hidden until '?' is clicked.
TFrmMail::TFrmMail(QWidget *pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmMail"));
    setWindowTitle(QStringLiteral(" Korva Send Mail - ") + DadosFabricante().copyright);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(652, 402);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));

    auto *imagem = Cria<QFrame>(this, "FlatPnlImgMail", {0, 0, 140, 402});
    auto *image2 = Cria<QLabel>(imagem, "Image2", {0, 0, 140, 402});
    image2->setPixmap(ImagemCorreio(image2->size()));

    FlatPnMail = Cria<QFrame>(this, "FlatPnMail", {144, 0, 508, 370});

    auto *remetente =
        Grupo(FlatPnMail, "FlatGroupBox1", QStringLiteral("Remetente"), {4, 2, 500, 96});
    Rotulo(remetente, "Label1", QStringLiteral("E-mail"), {10, 16});
    FlatEdtRemetente = Cria<QLineEdit>(remetente, "FlatEdtRemetente", {10, 30, 384, 21});
    // Only text that arrives in KeyPress events is screened by eventFilter; text set by code is
    // not.
    FlatEdtRemetente->installEventFilter(this);
    Rotulo(remetente, "Label2", QStringLiteral("Senha de E-mail"), {10, 54});
    FlatEdtSenha = Cria<QLineEdit>(remetente, "FlatEdtSenha", {10, 68, 200, 21});
    FlatEdtSenha->setEchoMode(QLineEdit::Password);
    FlatPanel1 = Cria<QToolButton>(remetente, "FlatPanel1", {214, 68, 21, 21});
    FlatPanel1->setText(QStringLiteral("?"));
    FlatPanel1->setCursor(Qt::PointingHandCursor);
    FlatPanel1->setToolTip(QStringLiteral("Esta é a senha do servidor SMTP"));
    FlatPanel1->setStatusTip(
        QStringLiteral("Você dev informar a mesma senha que utiliza para acessar seu e-mail."));
    connect(FlatPanel1, &QToolButton::clicked, this, [this] { FlatPanel1Click(); });

    auto *destinatario =
        Grupo(FlatPnMail, "FlatGroupBox2", QStringLiteral("Destinatário"), {4, 100, 500, 54});
    Rotulo(destinatario, "Label3", QStringLiteral("E-mail"), {10, 16});
    FlatEdtDestinatario = Cria<QLineEdit>(destinatario, "FlatEdtDestinatario", {10, 30, 384, 21});

    auto *mensagem =
        Grupo(FlatPnMail, "FlatGroupBox3", QStringLiteral("Mensagem"), {4, 156, 500, 212});
    Rotulo(mensagem, "Label5", QStringLiteral("Assunto"), {10, 16});
    FlatEdtAssunto = Cria<QLineEdit>(mensagem, "FlatEdtAssunto", {10, 30, 481, 21});
    FlatEdtAssunto->setValidator(new LimiteDigitado(kLimiteAssunto, FlatEdtAssunto));
    FlatmmMensagem = Cria<QPlainTextEdit>(mensagem, "FlatmmMensagem", {10, 54, 481, 126});
    FlatSpeedButton1 =
        Botao(mensagem, "FlatSpeedButton1", QStringLiteral("Anexar"), {10, 184, 70, 22});
    connect(FlatSpeedButton1, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { FlatSpeedButton1Click(); }); });
    FlatSpeedButton2 =
        Botao(mensagem, "FlatSpeedButton2", QStringLiteral("Excluir Anexo"), {84, 184, 90, 22});
    connect(FlatSpeedButton2, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { FlatSpeedButton2Click(); }); });
    FlatListBxAnexo = Cria<QListWidget>(mensagem, "FlatListBxAnexo", {178, 184, 313, 22});
    FlatListBxAnexo->setStyleSheet(QStringLiteral("background: silver;"));
    // The gauge occupies the same rectangle as the attachment list and covers it while shown.
    // Envia shows it, and the fim callback, a failure, or the next showEvent hides it.
    FlatGaugeSendMail = Cria<QProgressBar>(mensagem, "FlatGaugeSendMail", {178, 184, 313, 22});
    FlatGaugeSendMail->setTextVisible(false);
    FlatGaugeSendMail->hide();

    FlatSpBtEnviarEmail =
        Botao(this, "FlatSpBtEnviarEmail", QStringLiteral("Enviar E-mail"), {544, 374, 100, 24});
    connect(FlatSpBtEnviarEmail, &QPushButton::clicked, this,
            [this] { korva::ExecutaEvento([this] { FlatSpBtEnviarEmailClick(); }); });
    FlatSpeedButton3 =
        Botao(this, "FlatSpeedButton3", QStringLiteral("Cancelar"), {148, 374, 100, 24});
    // Cancelar goes through the overridden reject, so during a send it only asks the send to stop.
    connect(FlatSpeedButton3, &QPushButton::clicked, this, &QDialog::reject);

    FlatPanelHelp = Cria<QFrame>(this, "FlatPanelHelp", {300, 60, 330, 140});
    FlatPanelHelp->setFrameShape(QFrame::Box);
    FlatPanelHelp->setAutoFillBackground(true);
    auto *image1 = Cria<QLabel>(FlatPanelHelp, "Image1", {8, 8, 32, 32});
    image1->setPixmap(ImagemAjuda(image1->size()));
    auto *label4 = Rotulo(FlatPanelHelp, "Label4", QStringLiteral("Senha de E-mail"), {48, 12});
    QFont sublinhada = label4->font();
    sublinhada.setBold(true);
    sublinhada.setUnderline(true);
    label4->setFont(sublinhada);
    label4->adjustSize();
    Rotulo(FlatPanelHelp, "Label6",
           QStringLiteral("Você deve  informar a mesma senha utilizada para\r\nacessar sua conta "
                          "de e-mail.  Caso  sua  conta de \r\ne-mail seja corporativa,  esta  "
                          "senha  deve  ser  a \r\nmesma que  você utiliza para ver suas "
                          "mensagens\r\npelo Outlook Express."),
           {8, 44});
    Rotulo(FlatPanelHelp, "Label7", QStringLiteral("[X]"), {306, 4});
    // The panel and each label inside it get the filter, so a click anywhere on the panel,
    // including the '[X]' label, hides it.
    FlatPanelHelp->installEventFilter(this);
    for (QLabel *parte : FlatPanelHelp->findChildren<QLabel *>())
        parte->installEventFilter(this);
    FlatPanelHelp->hide();
}

// Control characters below 32, such as the text of backspace or tab, always pass. Any other
// character is converted to Windows-1252 and refused only when it gives exactly one byte that
// CodigoRecusado lists.
bool TFrmMail::CaractereRemetenteAceito(QChar caractere) {
    if (caractere.unicode() < 32)
        return true;
    const QByteArray codigo = korva::ParaCp1252(QStringView(&caractere, 1));
    return codigo.size() != 1 || !CodigoRecusado(static_cast<unsigned char>(codigo.at(0)));
}

bool TFrmMail::ValidaEmail(const QString &texto) {
    return texto.count('@') == 1 && texto.contains('.');
}

bool TFrmMail::eventFilter(QObject *objeto, QEvent *evento) {
    // If any character in the key's text is refused, returning true drops the whole key event.
    // Keys with empty text, such as arrows, pass straight through.
    if (objeto == FlatEdtRemetente && evento->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent *>(evento)->text();
        for (QChar c : texto)
            if (!CaractereRemetenteAceito(c))
                return true;
    }
    // Any mouse press on the panel or on one of its direct children closes it, and the press is
    // consumed.
    if (evento->type() == QEvent::MouseButtonPress &&
        (objeto == FlatPanelHelp || objeto->parent() == FlatPanelHelp)) {
        FlatPanelHelpClick();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TFrmMail::showEvent(QShowEvent *evento) {
    // Each show starts with the gauge hidden, so the attachment list it overlaps is visible.
    FlatGaugeSendMail->hide();
    QDialog::showEvent(evento);
}

void TFrmMail::FlatPanel1Click() {
    FlatPanelHelp->show();
    FlatPanelHelp->raise();
}

void TFrmMail::FlatPanelHelpClick() {
    FlatPanelHelp->hide();
    FlatEdtSenha->setFocus();
}

void TFrmMail::LimpaItemVazio() {
    // Rows are removed from the end so that takeItem does not shift rows still to be visited.
    // Items whose text is empty or a single space are dropped, such as the empty Anexo that
    // CriaEMail adds.
    for (int i = FlatListBxAnexo->count() - 1; i >= 0; --i) {
        const QString nome = FlatListBxAnexo->item(i)->text();
        if (nome.isEmpty() || nome == QStringLiteral(" "))
            delete FlatListBxAnexo->takeItem(i);
    }
}

void TFrmMail::FlatSpeedButton1Click() {
    LimpaItemVazio();
    QFileDialog dialogo(this);
    dialogo.setObjectName(QStringLiteral("OpenDlgKorva"));
    // Qt's own file dialog is used instead of the platform one, and it is shown through the
    // application's ShowModal.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // Each pick returns a single file that already exists.
    dialogo.setFileMode(QFileDialog::ExistingFile);
    // The new path goes in at row 0, newest first. Picking the same path twice lists it twice, and
    // AnexosDaLista reverses the order when the message is built.
    if (korva::Application().ShowModal(dialogo) == QDialog::Accepted &&
        !dialogo.selectedFiles().isEmpty())
        FlatListBxAnexo->insertItem(0, dialogo.selectedFiles().constFirst());
}

void TFrmMail::FlatSpeedButton2Click() {
    LimpaItemVazio();
    // The count is taken after blanks are dropped, so a list holding only CriaEMail's empty item
    // reports that there is nothing to delete. Deleting also needs a current item that is
    // selected; a current row whose selection was cleared gets the error.
    if (FlatListBxAnexo->count() == 0) {
        korva::Application().MessageBox(QStringLiteral("Não existe Anexo para ser excluído"),
                                        kKorva, korva::MB_OK | korva::MB_ICONWARNING);
    } else if (!FlatListBxAnexo->currentItem() || !FlatListBxAnexo->currentItem()->isSelected()) {
        korva::Application().MessageBox(
            QStringLiteral("Selecione o anexo que você deseja excluir da lista depois clique em "
                           "Excluir Anexo"),
            kKorva, korva::MB_OK | korva::MB_ICONERROR);
    } else {
        // takeItem hands the item over to the caller, so it is deleted here.
        delete FlatListBxAnexo->takeItem(FlatListBxAnexo->currentRow());
        korva::Application().MessageBox(QStringLiteral("Anexo exlcuído com sucesso"), kKorva,
                                        korva::MB_OK | korva::MB_ICONINFORMATION);
    }
}

// On failure, this shows the message, empties the field and answers false, so the caller's chain
// of || stops at the first bad field.
bool TFrmMail::CampoValido(QLineEdit *campo, bool valido, const QString &mensagem) {
    if (valido)
        return true;
    korva::Application().MessageBox(mensagem, QStringLiteral("Erro"),
                                    korva::MB_OK | korva::MB_ICONERROR);
    // The field is emptied, even when it is read-only.
    campo->clear();
    // A hidden or locked composer has no field to focus: the check only ends the action.
    if (campo->isVisible() && campo->isEnabled())
        campo->setFocus();
    return false;
}

void TFrmMail::FlatSpBtEnviarEmailClick() {
    // This is reset first, so a send stopped by a field check reads as not failed in
    // falhouNoEnvio.
    falhou = false;
    // Fields are checked in order (sender, password, recipient, subject), and only the first bad
    // one is reported. The message body and the attachments are not checked.
    if (!CampoValido(FlatEdtRemetente, ValidaEmail(FlatEdtRemetente->text()),
                     QStringLiteral("E-mail inválido!")) ||
        !CampoValido(FlatEdtSenha, !FlatEdtSenha->text().isEmpty(),
                     QStringLiteral("Informe a senha!")) ||
        !CampoValido(FlatEdtDestinatario, ValidaEmail(FlatEdtDestinatario->text()),
                     QStringLiteral("E-mail Inválido!")) ||
        !CampoValido(FlatEdtAssunto, !FlatEdtAssunto->text().isEmpty(),
                     QStringLiteral("Assunto inválido!")))
        return;
    // Envia catches send failures itself, so closing follows success and failure alike. It happens
    // only when the composer is on screen, since an automatic report runs it hidden.
    Envia();
    if (isVisible())
        reject();
}

// The values are set with setText, so neither the sender key filter nor the subject length limit
// applies to them.
void TFrmMail::PreencheRelatorio(const QString &remetente, const QString &senha,
                                 const QString &destinatario, const QString &assunto,
                                 const QString &texto) {
    FlatEdtRemetente->setText(remetente);
    FlatEdtSenha->setText(senha);
    FlatEdtDestinatario->setText(destinatario);
    FlatEdtAssunto->setText(assunto);
    FlatmmMensagem->setPlainText(texto);
}

korva::MensagemEmail TFrmMail::MontaMensagem() {
    korva::MensagemEmail mensagem;
    // split turns 'a\nb' into ['a', 'b']. An empty text would give one empty line, so the next
    // step clears the list and no body lines are sent.
    mensagem.corpo = FlatmmMensagem->toPlainText().split('\n');
    if (FlatmmMensagem->toPlainText().isEmpty())
        mensagem.corpo.clear();
    // The sender is trimmed only here, after ValidaEmail checked the untrimmed text. The recipient
    // field is split into addresses by EnderecosDaLista.
    mensagem.remetente = FlatEdtRemetente->text().trimmed();
    mensagem.destinatarios = korva::EnderecosDaLista(FlatEdtDestinatario->text());
    mensagem.assunto = FlatEdtAssunto->text();
    mensagem.prioridade = korva::PrioridadeEmail::Normal;
    mensagem.copiaOculta = korva::EnderecosDaLista(Mail::CopiaOculta);
    // Blank entries are removed from the visible list before the paths are read, so an empty Anexo
    // from CriaEMail never becomes an attachment.
    LimpaItemVazio();
    mensagem.anexos = AnexosDaLista(*FlatListBxAnexo);
    return mensagem;
}

// While enviando is set, this only raises cancelaEnvio, which the cancelado callback reports, and
// the dialog stays open.
void TFrmMail::reject() {
    if (enviando)
        cancelaEnvio = true;
    else
        QDialog::reject();
}

void TFrmMail::Envia() {
    // The panel's previous state is remembered, so a composer locked by CriaEMail with Editavel
    // false is not unlocked when the send ends.
    const bool painelAtivo = FlatPnMail->isEnabled();
    FlatPnMail->setEnabled(false);
    FlatSpBtEnviarEmail->setEnabled(false);
    FlatSpeedButton3->setEnabled(false);
    FlatGaugeSendMail->show();
    // An automatic report has no composer on screen: a small window shows it going out.
    std::unique_ptr<TFrmEnvioRelatorio> janela;
    // The progress window is created only in error-report mode with the composer hidden. It lives
    // in this unique_ptr, and either the fim callback or a failure resets it.
    if (Mail::ModoRelatorioErro && !isVisible()) {
        janela = std::make_unique<TFrmEnvioRelatorio>();
        janela->show();
    }
    try {
        // The message is built inside the try, so an exception while building it takes the same
        // failure path as a send error.
        const korva::MensagemEmail mensagem = MontaMensagem();

        korva::EventosEnvio eventos;
        // The callbacks capture janela and the dialog's widgets by reference.
        eventos.inicio = [&](qint64 total) {
            // A total of 0 or less keeps the gauge's previous maximum. A total above INT_MAX is
            // clamped because QProgressBar takes an int, so 3,000,000,000 becomes 2147483647.
            if (total > 0)
                FlatGaugeSendMail->setMaximum(int(qMin<qint64>(total, INT_MAX)));
            if (janela)
                janela->inicio(total);
        };
        eventos.progresso = [&](qint64 enviados) {
            // Progress is clamped to the current maximum, so a count past the total keeps the bar
            // full instead of going out of range.
            FlatGaugeSendMail->setValue(int(qMin<qint64>(enviados, FlatGaugeSendMail->maximum())));
            if (janela)
                janela->progresso(enviados);
        };
        eventos.fim = [&] {
            FlatGaugeSendMail->hide();
            // The progress window closes as the send ends, and later callbacks see janela as null
            // and skip it.
            janela.reset();
        };
        eventos.etapa = [&](const QString &etapa) {
            if (janela)
                janela->etapa(etapa);
        };
        // The sender polls this. It turns true once reject was called during the send or the
        // progress window reports a cancel.
        eventos.cancelado = [&] { return cancelaEnvio || (janela && janela->cancelado()); };
        // enviando is raised only at this point, so a close before it closes the dialog normally.
        // cancelaEnvio is reset so that an earlier request cannot stop this send.
        enviando = true;
        cancelaEnvio = false;
        // The account is Mail::ServidorSMTP, the trimmed sender and the password as typed, and
        // prazoEnvio bounds the whole send.
        korva::EnviaEmail({Mail::ServidorSMTP, mensagem.remetente, FlatEdtSenha->text()}, mensagem,
                          eventos, prazoEnvio);
        enviando = false;
        // This is recorded only after a send that returned; a failure keeps the earlier value.
        // With the default Forever deadline, remainingTime reads -1.
        restante = prazoEnvio.remainingTime();

        // Both notices below use the warning icon, including the plain success text.
        Mail::EmailEnviado = true;
        const QString aviso =
            Mail::ModoRelatorioErro
                ? QStringLiteral("Ocorreu um erro inesperado na execução do sistema KORVA.\rUm "
                                 "E-mail contendo o Relatório de Erros foi enviado ao Suporte da "
                                 "MONTREL.\rMaiores informações: ") +
                      DadosFabricante().contatoSuporte()
                : QStringLiteral("E-mail enviado com sucesso!");
        korva::Application().MessageBox(aviso, kKorva, korva::MB_OK | korva::MB_ICONWARNING);
    } catch (const std::exception &erro) {
        // Only std::exception types reach this handler. It undoes the state the try set up and
        // hides the progress display before any message is shown.
        enviando = false;
        qCWarning(lcSmtp).noquote() << QString::fromUtf8(erro.what());
        FlatGaugeSendMail->hide();
        janela.reset();
        // In error-report mode no box is shown, so falhou and EmailEnviado are the only record of
        // the failure.
        falhou = true;
        if (!Mail::ModoRelatorioErro)
            korva::Application().MessageBox(
                QStringLiteral("Falha na conexão com o servidor SMTP, por favor tente novamente!") +
                    '\r' + MotivoDaFalha(erro),
                QStringLiteral("KORVA - Erro"), korva::MB_OK | korva::MB_ICONERROR);
        Mail::EmailEnviado = false;
    }
    // The panel returns to its state from before the send, while both buttons are re-enabled
    // either way.
    FlatPnMail->setEnabled(painelAtivo);
    FlatSpBtEnviarEmail->setEnabled(true);
    FlatSpeedButton3->setEnabled(true);
}

// The dialog lives on the stack and is shown modally; Mail::FrmMail points at it only while it is
// open.
void CriaEMail(bool Editavel, const QString &Destinatario, const QString &Assunto,
               const QString &Anexo, const QString &ServidorSMTP, const QString &EmailRemetente,
               const QString &SenhaEmail) {
    TFrmMail formulario;
    Mail::FrmMail = &formulario;
    // Editavel false fills the sender and password from the arguments, and the panel is locked
    // further down. With Editavel true, both fields stay empty and EmailRemetente and SenhaEmail
    // are not used.
    if (!Editavel) {
        formulario.FlatEdtRemetente->setText(EmailRemetente);
        formulario.FlatEdtSenha->setText(SenhaEmail);
        formulario.FlatEdtDestinatario->setReadOnly(true);
    }
    Mail::ModoRelatorioErro = false;
    Mail::ServidorSMTP = ServidorSMTP;
    Mail::CopiaOculta.clear();
    formulario.FlatPnMail->setEnabled(Editavel);
    formulario.FlatEdtDestinatario->setText(Destinatario);
    formulario.FlatEdtAssunto->setText(Assunto);
    // The item is added even when Anexo is empty; LimpaItemVazio drops that blank entry before any
    // attachment is read.
    formulario.FlatListBxAnexo->addItem(Anexo);
    korva::Application().ShowModal(formulario);
    // The pointer is cleared before the dialog is destroyed at the end of this scope.
    Mail::FrmMail = nullptr;
}

} // namespace korvalib
