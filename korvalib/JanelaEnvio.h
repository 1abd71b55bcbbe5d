#pragma once

#include "platform/smtp/ClienteSMTP.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace korvalib {

// The small window shown while an automatic error report goes out: what is being done and how
// far the message has gone. It blocks nothing; the message pump of the send repaints it.
class TFrmEnvioRelatorio : public QDialog {
    Q_OBJECT

public:
    explicit TFrmEnvioRelatorio(QWidget *pai = nullptr);

    // The step now running, as the SMTP client names it.
    void etapa(const QString &texto);
    // The expected size of the message, then the bytes sent so far.
    void inicio(qint64 total);
    void progresso(qint64 enviados);
    // Work events of a send that feed this window.
    korva::EventosEnvio eventos();

    QLabel *LblEtapa;
    QProgressBar *GgEnvio;
};

} // namespace korvalib
