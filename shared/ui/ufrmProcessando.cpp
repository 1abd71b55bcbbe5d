/*
 * Builds the borderless wait window and the free functions that open, update and close it. Each
 * window takes a fresh number from one counter shared by every instance whenever it is shown or
 * activated, and AtualizaProcessando uses that number to pick the topmost window. The functions
 * find the status label and the bar again by their object names, so those names must stay as
 * CriaComponentes sets them.
 */
#include "shared/ui/ufrmProcessando.h"

#include "shared/ui/FaixaAguarde.h"
#include "shared/ui/RegistroFormularios.h"
#include "shared/ui/RotuloElidido.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

#include <memory>

using namespace korva;

namespace {

// The client area; the window adds LarguraBorda on each side, so it is fixed at 178 by 100.
constexpr int LarguraCliente = 176;
constexpr int AlturaCliente = 98;
constexpr int LarguraBorda = 1;

// Shared by all progress windows; VemParaFrente increments it before storing, so the first window
// shown gets 1 and 0 means never shown or activated.
quint64 ultimaOrdem = 0;

const char EstiloBarra[] = R"(
QProgressBar {
    border: 1px solid #E4F4F4; border-radius: 2px; background: #F7FBFB;
    color: #0B3F57; text-align: center; font-weight: bold;
}
QProgressBar::chunk { background: #F5B94E; margin: 1px; }
)";

// A rectangle drawn with a wide pen inside its own bounds over a white fill.
class Moldura : public QWidget {
public:
    Moldura(QWidget *pai, const QColor &cor, int espessura)
        : QWidget(pai), cor(cor), espessura(espessura) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setPen(QPen(cor, espessura, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::white);
        // Offsetting by half the pen width and shrinking by the whole width keeps the stroke
        // inside the widget: with width 5 on a 176-wide frame the rectangle runs from 2.5 to 173.5
        // and the stroke covers 0 to 176.
        const qreal meio = espessura / 2.0;
        p.drawRect(QRectF(meio, meio, width() - espessura, height() - espessura));
    }

private:
    QColor cor;
    int espessura;
};

} // namespace

TfrmProcessando::TfrmProcessando(QWidget *dono)
    : QWidget(dono, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("frmProcessando");
    setWindowTitle(QString());
    setFont(QFont("Tahoma", 8));
    setFixedSize(LarguraCliente + 2 * LarguraBorda, AlturaCliente + 2 * LarguraBorda);
    CriaComponentes();
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void TfrmProcessando::CriaComponentes() {
    auto *cliente = new QWidget(this);
    cliente->setGeometry(LarguraBorda, LarguraBorda, LarguraCliente, AlturaCliente);

    // Children paint in creation order, so the frame goes first and the banner, the bar and the
    // label are drawn over it.
    auto *Shape1 = new Moldura(cliente, QColor(0x00, 0x61, 0xB0), 5);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(0, 0, LarguraCliente, AlturaCliente);

    auto *Image1 = new QLabel(cliente);
    Image1->setObjectName("Image1");
    Image1->setPixmap(DesenhaFaixaAguarde());
    Image1->setGeometry(6, 6, 164, 86);

    // A status longer than the line is cut, whole in its tooltip.
    auto *LblMensagem = new RotuloElidido(cliente);
    LblMensagem->setObjectName("LblMensagem");
    LblMensagem->setGeometry(9, 71, 156, 13);
    QPalette paleta = LblMensagem->palette();
    paleta.setColor(QPalette::WindowText, Qt::white);
    LblMensagem->setPalette(paleta);
    LblMensagem->setFont(QFont("Tahoma", 8));
    LblMensagem->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *GgProgressao = new QProgressBar(cliente);
    GgProgressao->setObjectName("GgProgressao");
    GgProgressao->setGeometry(7, 48, 161, 18);
    GgProgressao->setStyleSheet(EstiloBarra);
    GgProgressao->setRange(0, 100);
    GgProgressao->setValue(0);
    GgProgressao->setTextVisible(true);
    GgProgressao->setFormat("Aguarde...");

    auto *PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    QAction *Fechar1 = PopupMenu1->addAction("Fechar");
    Fechar1->setObjectName("Fechar1");
    connect(Fechar1, &QAction::triggered, this, &QWidget::close);
    // Right-clicking the status line offers "Fechar", which only closes the window; freeing it
    // remains the caller's job.
    connect(LblMensagem, &QWidget::customContextMenuRequested, this,
            [LblMensagem, PopupMenu1](const QPoint &ponto) {
                PopupMenu1->popup(LblMensagem->mapToGlobal(ponto));
            });
}

bool TfrmProcessando::event(QEvent *evento) {
    switch (evento->type()) {
    case QEvent::Show:
        VemParaFrente();
        break;
    case QEvent::WindowActivate:
        VemParaFrente();
        // Forces an immediate paint, because the work being waited on may keep the event loop
        // busy.
        repaint();
        break;
    default:
        break;
    }
    return QWidget::event(evento);
}

void TfrmProcessando::VemParaFrente() {
    ordemEmpilhamento = ++ultimaOrdem;
}

QWidget *AbreProcessando(QWidget *Dono, const QString &Mensagem, bool MostraPercentual,
                         int Maximo) {
    QWidget *janela = nullptr;
    try {
        // The unique_ptr frees the window if anything throws before release; after release a throw
        // leaves the window as far as it was built, and it is still answered.
        std::unique_ptr<QWidget> criada(CriaFormulario("TfrmProcessando", Dono));
        auto *barra = criada->findChild<QProgressBar *>("GgProgressao");
        if (MostraPercentual && barra) {
            // The bar then shows its value over Maximo as a percentage, so the caller's values
            // must stay within 0 to Maximo.
            barra->setFormat("%p%");
            barra->setMaximum(Maximo);
            barra->setValue(0);
        }
        janela = criada.release();
        if (auto *rotulo = janela->findChild<QLabel *>("LblMensagem"))
            rotulo->setText(Mensagem);
        janela->show();
    } catch (...) {
        // The caller goes on without the window, or with it as far as it was made.
    }
    return janela;
}

void FechaProcessando(QPointer<QWidget> &janela) {
    // QPointer becomes null once the window is destroyed elsewhere, so a window already freed is
    // skipped; after delete the same pointer reads null, and a second call does nothing.
    if (janela) {
        janela->close();
        delete janela;
    }
}

void AtualizaProcessando(const QString &Mensagem) {
    TfrmProcessando *topo = nullptr;
    for (QWidget *janela : QApplication::topLevelWidgets()) {
        // Only windows of exactly this class count, and only those whose title is empty, as the
        // constructor leaves it.
        if (qstrcmp(janela->metaObject()->className(), "TfrmProcessando") != 0 ||
            !janela->windowTitle().isEmpty())
            continue;
        auto *processando = static_cast<TfrmProcessando *>(janela);
        // The highest stacking order wins and a tie keeps the first found; a window never shown
        // has 0 and is chosen only when no other qualifies.
        if (!topo || processando->OrdemEmpilhamento() > topo->OrdemEmpilhamento())
            topo = processando;
    }
    if (!topo)
        return;
    if (auto *rotulo = topo->findChild<QLabel *>("LblMensagem")) {
        rotulo->setText(Mensagem);
        rotulo->repaint();
    }
}
