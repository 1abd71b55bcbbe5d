/*
 * Builds the pieces shared by the error windows at fixed positions, each child named and owned by
 * its parent widget. MostraAviso fits a notice into its label by trying bold Verdana sizes from
 * largest to smallest, and RotuloAviso fills a new label with the default notice through it.
 */
#include "korvalib/janelas/JanelaErro.h"

#include "korvalib/janelas/Fabricante.h"
#include "korvalib/janelas/Imagens.h"
#include "korvalib/janelas/RelatorioAutomatico.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace korvalib {

namespace {

// Creates a child of pai with the given object name and geometry. The parent owns it and deletes
// it.
template <typename T> T *Cria(QWidget *pai, const char *nome, QRect area) {
    auto *w = new T(pai);
    w->setObjectName(QString::fromLatin1(nome));
    w->setGeometry(area);
    return w;
}

QFont Verdana(int pixels, bool negrito) {
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setPixelSize(pixels);
    fonte.setBold(negrito);
    return fonte;
}

// The default notice of the error windows.
QString AvisoPadrao() {
    // The CR LF pairs break the notice into three lines.
    return QStringLiteral("Ocorreu um erro inesperado na execução do sistema.\r\nEntre em contato "
                          "com o serviço de suporte e informe\r\na mensagem de erro abaixo.");
}

} // namespace

void ImagemAtencaoEmMoldura(QWidget *pai, QRect moldura) {
    auto *bevel = Cria<QFrame>(pai, "Bevel1", moldura);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *imagem = Cria<QLabel>(bevel, "Image1", QRect(QPoint(2, 2), QSize(74, 72)));
    // The picture is drawn at the label's own size, 74 x 72, two pixels in from the bevel's edge.
    imagem->setPixmap(ImagemAtencao(imagem->size()));
}

QLabel *RotuloAtencao(QWidget *pai, const char *nome, QRect area) {
    auto *rotulo = Cria<QLabel>(pai, nome, area);
    rotulo->setText(QStringLiteral("A T E N Ç Ã O"));
    rotulo->setFont(Verdana(19, true));
    rotulo->setStyleSheet(QStringLiteral("color: maroon;"));
    rotulo->setAlignment(Qt::AlignCenter);
    return rotulo;
}

QLabel *RotuloAviso(QWidget *pai, const char *nome, QRect area) {
    auto *rotulo = Cria<QLabel>(pai, nome, area);
    rotulo->setAlignment(Qt::AlignCenter);
    rotulo->setWordWrap(true);
    MostraAviso(rotulo, AvisoPadrao());
    return rotulo;
}

// Text is measured at sizes from 11 down to 7 pixels, wrapped as the label wraps it. The first
// size whose box fits the label's contents is kept, and if none fits, the label stays at 7 pixels.
void MostraAviso(QLabel *rotulo, const QString &texto) {
    constexpr int kMaior = 11, kMenor = 7;
    // The text is shown as TextoExibido gives it, and that same text is the one measured.
    const QString exibido = TextoExibido(texto);
    rotulo->setText(exibido);
    const QRect area = rotulo->contentsRect();
    for (int pixels = kMaior; pixels >= kMenor; --pixels) {
        rotulo->setFont(Verdana(pixels, true));
        const QRect ocupado = rotulo->fontMetrics().boundingRect(
            area, int(rotulo->alignment()) | Qt::TextWordWrap, exibido);
        if (area.contains(ocupado))
            return;
    }
}

QFrame *Regua(QWidget *pai, const char *nome, QRect area) {
    auto *regua = Cria<QFrame>(pai, nome, area);
    regua->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return regua;
}

QPlainTextEdit *MemoRelatorio(QWidget *pai, const char *nome, QRect area) {
    auto *memo = Cria<QPlainTextEdit>(pai, nome, area);
    memo->setReadOnly(true);
    // NoFocus keeps the memo out of the Tab order.
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setFont(Verdana(11, false));
    memo->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
    // Lines are never wrapped, so long ones scroll sideways.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QLabel *RotuloContato(QWidget *pai, const char *nome, QRect area) {
    auto *rotulo = Cria<QLabel>(pai, nome, area);
    // The contact is read once, when the label is made.
    rotulo->setText(DadosFabricante().contatoSuporte());
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(11);
    rotulo->setFont(arial);
    return rotulo;
}

QPushButton *BotaoJanela(QWidget *pai, const char *nome, const QString &texto, QRect area) {
    auto *botao = Cria<QPushButton>(pai, nome, area);
    botao->setText(texto);
    botao->setCursor(Qt::PointingHandCursor);
    return botao;
}

} // namespace korvalib
