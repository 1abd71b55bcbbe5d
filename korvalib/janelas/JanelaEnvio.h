#pragma once

#include "platform/smtp/ClienteSMTP.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace korvalib {

// The small window shown while an automatic error report goes out: what is being done and how
// far the message has gone. It blocks nothing; the message pump of the send repaints it and
// answers it. Closing it ("Cancelar", Esc or the close box) gives the send up.
class TFrmEnvioRelatorio : public QDialog {
    Q_OBJECT

public:
    explicit TFrmEnvioRelatorio(QWidget *pai = nullptr);

    // The step now running, as the SMTP client names it.
    void etapa(const QString &texto);
    // The expected size of the message, then the bytes sent so far.
    void inicio(qint64 total);
    void progresso(qint64 enviados);
    // Work events of a send that feed this window; closing it cancels the send.
    korva::EventosEnvio eventos();
    // Whether the user closed the window.
    bool cancelado() const { return fechada; }

    QLabel *LblEtapa;
    QProgressBar *GgEnvio;
    QPushButton *BtnCancelar;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *evento) override;

private:
    bool fechada = false;
};

} // namespace korvalib
