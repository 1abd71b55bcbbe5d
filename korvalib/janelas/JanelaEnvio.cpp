/*
 * Shows a send's progress in a small dialog. eventos() hands the SMTP client callbacks that update
 * the step text and the bar, and that report whether the user has closed the dialog. The bar stays
 * busy until a positive total arrives.
 */
#include "korvalib/janelas/JanelaEnvio.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <climits>

namespace korvalib {

TFrmEnvioRelatorio::TFrmEnvioRelatorio(QWidget *pai) : QDialog(pai) {
    setObjectName(QStringLiteral("FrmEnvioRelatorio"));
    setWindowTitle(QStringLiteral("KORVA"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedWidth(380);
    auto *layout = new QVBoxLayout(this);
    auto *titulo =
        new QLabel(QStringLiteral("Enviando o relatório de erro ao suporte. Aguarde..."), this);
    titulo->setObjectName(QStringLiteral("LblTitulo"));
    QFont negrito = titulo->font();
    negrito.setBold(true);
    titulo->setFont(negrito);
    titulo->setWordWrap(true);
    layout->addWidget(titulo);
    LblEtapa = new QLabel(this);
    LblEtapa->setObjectName(QStringLiteral("LblEtapa"));
    LblEtapa->setWordWrap(true);
    layout->addWidget(LblEtapa);
    GgEnvio = new QProgressBar(this);
    GgEnvio->setObjectName(QStringLiteral("GgEnvio"));
    GgEnvio->setTextVisible(false);
    GgEnvio->setRange(0, 0); // busy until the size is known
    layout->addWidget(GgEnvio);
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setAutoDefault(false);
    layout->addWidget(BtnCancelar, 0, Qt::AlignRight);
    // Cancelar goes through reject, so it sets the cancel flag just as Esc does.
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmEnvioRelatorio::reject);
}

// The flag is set before the dialog hides, so the next cancelado() check already sees it.
void TFrmEnvioRelatorio::reject() {
    fechada = true;
    QDialog::reject();
}

// The title bar's close box also sets the flag here.
void TFrmEnvioRelatorio::closeEvent(QCloseEvent *evento) {
    fechada = true;
    QDialog::closeEvent(evento);
}

void TFrmEnvioRelatorio::etapa(const QString &texto) {
    LblEtapa->setText(texto);
}

void TFrmEnvioRelatorio::inicio(qint64 total) {
    if (total > 0)
        GgEnvio->setRange(0, int(qMin<qint64>(total, INT_MAX)));
}

void TFrmEnvioRelatorio::progresso(qint64 enviados) {
    // While the bar is busy its maximum is 0, so progress is ignored. A count past the maximum is
    // capped to it.
    if (GgEnvio->maximum() > 0)
        GgEnvio->setValue(int(qMin<qint64>(enviados, GgEnvio->maximum())));
}

korva::EventosEnvio TFrmEnvioRelatorio::eventos() {
    korva::EventosEnvio e;
    // The callbacks hold this window's pointer, so the window must outlive the send that uses
    // them.
    e.inicio = [this](qint64 total) { inicio(total); };
    e.progresso = [this](qint64 enviados) { progresso(enviados); };
    e.etapa = [this](const QString &texto) { etapa(texto); };
    e.cancelado = [this] { return cancelado(); };
    return e;
}

} // namespace korvalib
