#pragma once

#include "platform/smtp/ClienteSMTP.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvalib {

// The error window: the report of an application error, e-mailed to support when the caller
// gave SMTP credentials, with printing and export.
class TFrmMostrarErro : public QDialog {
    Q_OBJECT

public:
    explicit TFrmMostrarErro(QWidget *pai = nullptr);

    // The report text, lines separated by CR.
    void setTextoRelatorio(const QString &texto);
    const QString &textoRelatorio() const { return relatorio; }

    void FormShow();           // automatic e-mail
    void BtBtnImprimirClick(); // print preview

    QLabel *Label2;
    QPlainTextEdit *MemoErro;
    QPushButton *BtBtnImprimir;
    QPushButton *BitBtn1;

private:
    QString relatorio;
};

// Module state of the error window: the SMTP account of the current call (its ServidorSMTP,
// EmailRemetente and SenhaEmail; the password forgotten when the call returns) and its subject.
namespace MostrarError {
extern korva::ContaSMTP Conta;
extern QString SufixoAssunto;
extern QPointer<TFrmMostrarErro> FrmMostrarErro;
} // namespace MostrarError

// Shows the error window modally, frees it and answers the freed form's address (of no use to
// the caller).
void *MostrarErro(const QString &Erro, const QString &Sistema, const QString &Terminal,
                  const QString &Usuario, const QString &Formulario, const QString &EmailRemetente,
                  const QString &SenhaEmail, const QString &ServidorSMTP,
                  const QString &SufixoAssunto);

} // namespace korvalib
