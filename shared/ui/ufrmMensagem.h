#pragma once

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace korva {
class ListaImagens;
}

// The numbered message dialog. ExibeMensagem finds its components by name, fills them and
// shows it modally; the answer travels back in the "Tag" property of MmMensagem (0 until a
// button, the timer or the link answers). The window refuses to close before an answer; a
// dialog that offers neither an option button nor the link gets a close box instead, and
// Escape or a close request then answers Cancel (2).
class TFrmMensagem : public QDialog {
    Q_OBJECT
public:
    explicit TFrmMensagem(QWidget *dono = nullptr);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void resizeEvent(QResizeEvent *evento) override;
    bool eventFilter(QObject *alvo, QEvent *evento) override;
    void reject() override;

private:
    void CriaComponentes();
    void ObservaComponentes();
    void FormCreate();
    void FormShow();
    bool TeclaEnter(QWidget &alvo);
    bool EventoLink(QEvent &evento);
    void BtnOpcaoClick(QPushButton &botao);
    void ChkBxConfirmacaoClick();
    void LblAbrirLocalArquivoClick();
    void SpdBtnCopiarMensagemClick();
    void SpdBtnAjudaClick();
    void SpdBtnSQLClick();
    void Responde(int resposta);

    QList<QPushButton *> BotoesOpcao() const;
    bool MostraLink() const;
    bool SemOpcaoDeResposta() const;
    void DefineAlturaPainel(int altura);
    void Centraliza();

    korva::ListaImagens *ImgLstMensagem;
    QFrame *PnlBotoes;
    QFrame *Panel1;
    QLabel *ImgMensagem;
    QToolButton *SpdBtnAjuda;
    QLabel *Label1;
    QLabel *LblNumeroMensagem;
    QToolButton *SpdBtnCopiarMensagem;
    QToolButton *SpdBtnEnviarEmail;
    QFrame *PnlMensagemChkBx;
    QCheckBox *ChkBxConfirmacao;
    QLabel *LblAbrirLocalArquivo;
    QTimer *TmrTempoEspera;
    QPlainTextEdit *MmMensagem;
    QPushButton *BtnOpcao1;
    QPushButton *BtnOpcao2;
    QPushButton *BtnOpcao3;
    QToolButton *SpdBtnSQL;

    // The answer chosen; -1 until a button, the timer or the link acts.
    int Resposta = -1;
};
