#pragma once

#include "platform/smtp/ClienteSMTP.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace korvalib {

class TFrmMail;

// Update kinds and reconcile actions by their values at the library's boundary.
enum class TipoAtualizacao { Modified = 0, Inserted = 1, Deleted = 2 };
enum class AcaoReconciliacao {
    Skip = 0,
    Abort = 1,
    Merge = 2,
    Correct = 3,
    Cancel = 4,
    Refresh = 5
};

// Display names; the empty text for a value outside the enumeration.
QString NomeTipoAtualizacao(int tipo);
QString NomeAcaoReconciliacao(int acao);

// The texts of a rejected update.
struct ErroReconciliacaoTexto {
    QString mensagem;
    QString contexto;
};

// The dialog of a rejected update: the report, the automatic e-mail to support, printing, and
// the reconcile action ("&Fechar": skip).
class TReconcileErrorForm : public QDialog {
    Q_OBJECT

public:
    TReconcileErrorForm(QObject *dataSet, TipoAtualizacao tipo, const ErroReconciliacaoTexto &erro,
                        QWidget *pai = nullptr);

    // The action selected in the action group.
    AcaoReconciliacao AcaoSelecionada() const;
    const QString &textoRelatorio() const { return relatorio; }

    void DisplayFieldValues();
    void BitBtn2Click(); // print preview

    QLabel *Label2;
    QPlainTextEdit *ErrorMsg;
    QGroupBox *ActionGroup;
    QTableWidget *UpdateData;
    QCheckBox *ConflictsOnly;
    QCheckBox *ChangedOnly;
    QLabel *UpdateType;
    QPushButton *BitBtn2;
    QPushButton *BitBtn3;

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void FormCreate(QObject *dataSet, TipoAtualizacao tipo, const ErroReconciliacaoTexto &erro);
    void AdicionaAcao(AcaoReconciliacao acao);

    QButtonGroup *acoes;
    TFrmMail *composer = nullptr;
    QString relatorio;
    // Grid columns of the current, new and old values; this dialog has none.
    int colunaAtual = 0;
    int colunaNova = 0;
};

// Module state of the reconcile dialog: the texts of the last call and its time stamp.
namespace TrataErros {
extern korva::ContaSMTP Conta; // the password forgotten when the call returns
extern QString SufixoAssunto;
extern QString Sistema;
extern QString Terminal;
extern QString Usuario;
extern QString Formulario;
extern QString DataHora;
} // namespace TrataErros

// Shows the dialog modally and answers the reconcile action: skip when closed with "&Fechar",
// abort when closed any other way, and abort at once, showing nothing, without a dataset.
AcaoReconciliacao HandleReconcileError(QObject *DataSet, int UpdateKind,
                                       const ErroReconciliacaoTexto &ErroReconciliacao,
                                       const QString &ServidorSMTP, const QString &EmailRemetente,
                                       const QString &SenhaEmail, const QString &SufixoAssunto,
                                       const QString &Sistema, const QString &Terminal,
                                       const QString &Usuario, const QString &Formulario);

} // namespace korvalib
