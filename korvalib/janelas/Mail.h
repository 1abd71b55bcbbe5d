#pragma once

#include "platform/smtp/MensagemEmail.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QFrame;
class QToolButton;
class TFlatButton;

namespace korvalib {

// The e-mail composer: shown by CriaEMail, or filled and sent without being shown by the
// automatic error reports.
class TFrmMail : public QDialog {
    Q_OBJECT

public:
    explicit TFrmMail(QWidget *pai = nullptr);

    // Send action of "Enviar E-mail": field checks, sending, messages, closing.
    void FlatSpBtEnviarEmailClick();
    void FlatSpeedButton1Click(); // "Anexar"
    void FlatSpeedButton2Click(); // "Excluir Anexo"
    void LimpaItemVazio();
    void FlatPanel1Click();    // shows the password help
    void FlatPanelHelpClick(); // hides it, focus to the password

    // The most characters the user may type into the subject.
    static constexpr int kLimiteAssunto = 120;

    // The message the fields make, as the send action sends it.
    korva::MensagemEmail MontaMensagem();
    // A deadline for the whole of the next send (none by default).
    void setPrazo(QDeadlineTimer prazo) { prazoEnvio = prazo; }
    // Whether the last send action got as far as the server and failed there (not stopped by
    // a field check).
    bool falhouNoEnvio() const { return falhou; }
    // Milliseconds of the deadline that were left when the last send went out (-1: none).
    qint64 restanteDoPrazo() const { return restante; }

    // Whether a typed character may enter the sender field.
    static bool CaractereRemetenteAceito(QChar caractere);
    // Exactly one "@" and at least one ".".
    static bool ValidaEmail(const QString &texto);

    // Fills the fields for an automatic report, which is sent without the window being shown.
    void PreencheRelatorio(const QString &remetente, const QString &senha,
                           const QString &destinatario, const QString &assunto,
                           const QString &texto);

    // CriaEMail sets up the window it shows.
    friend void CriaEMail(bool Editavel, const QString &Destinatario, const QString &Assunto,
                          const QString &Anexo, const QString &ServidorSMTP,
                          const QString &EmailRemetente, const QString &SenhaEmail);

public slots:
    // While a send runs, closing the composer gives the send up instead; the composer closes
    // when the send action ends, as it always does.
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    // The widgets; tests reach them by their object names, which are these names.
    QFrame *FlatPnMail;
    QLineEdit *FlatEdtRemetente;
    QLineEdit *FlatEdtSenha;
    QLineEdit *FlatEdtDestinatario;
    QLineEdit *FlatEdtAssunto;
    QPlainTextEdit *FlatmmMensagem;
    QListWidget *FlatListBxAnexo;
    QProgressBar *FlatGaugeSendMail;
    TFlatButton *FlatSpeedButton1;
    TFlatButton *FlatSpeedButton2;
    TFlatButton *FlatSpBtEnviarEmail;
    TFlatButton *FlatSpeedButton3;
    QToolButton *FlatPanel1;
    QFrame *FlatPanelHelp;

    bool CampoValido(QLineEdit *campo, bool valido, const QString &mensagem);
    void Envia();

    QDeadlineTimer prazoEnvio{QDeadlineTimer::Forever};
    qint64 restante = -1;
    bool falhou = false;
    bool enviando = false;
    bool cancelaEnvio = false;
};

// Module state of the composer, shared by CriaEMail and the automatic reports.
namespace Mail {
extern QPointer<TFrmMail> FrmMail;
extern QString ServidorSMTP;
extern QString CopiaOculta;
extern bool EmailEnviado;
extern bool ModoRelatorioErro;
} // namespace Mail

// Shows the composer modally. Editavel false: sender and password are fixed to the given ones,
// the recipient is read-only and the fields are locked. Anexo (a host path) may be empty.
void CriaEMail(bool Editavel, const QString &Destinatario, const QString &Assunto,
               const QString &Anexo, const QString &ServidorSMTP, const QString &EmailRemetente,
               const QString &SenhaEmail);

} // namespace korvalib
