#include "shared/ui/ufrmProcessando.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString Status(QWidget &janela) {
    return janela.findChild<QLabel *>("LblMensagem")->text();
}

QProgressBar &Barra(QWidget &janela) {
    return *janela.findChild<QProgressBar *>("GgProgressao");
}

// Counts the paints a widget receives.
class ContaPinturas : public QObject {
public:
    explicit ContaPinturas(QWidget &alvo) { alvo.installEventFilter(this); }
    int pinturas = 0;

protected:
    bool eventFilter(QObject *, QEvent *evento) override {
        if (evento->type() == QEvent::Paint)
            ++pinturas;
        return false;
    }
};

TEST(ProcessandoTest, AbreComOTextoAguarde) {
    const std::unique_ptr<QWidget> janela(
        AbreProcessando(nullptr, "Carregando arquivo...", false, 250));
    ASSERT_TRUE(janela);
    EXPECT_STREQ(janela->metaObject()->className(), "TfrmProcessando");
    EXPECT_EQ(janela->objectName(), "frmProcessando");
    EXPECT_TRUE(janela->isVisible());
    EXPECT_TRUE(janela->windowTitle().isEmpty());
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(janela->size(), QSize(178, 100)); // 176 x 98 inside a one-pixel border
    EXPECT_EQ(Status(*janela), "Carregando arquivo...");
    EXPECT_EQ(Barra(*janela).text(), "Aguarde...");
    EXPECT_EQ(Barra(*janela).maximum(), 100);
}

TEST(ProcessandoTest, PercentualComecaEmZero) {
    const std::unique_ptr<QWidget> janela(AbreProcessando(nullptr, "Copiando...", true, 100));
    ASSERT_TRUE(janela);
    EXPECT_EQ(Barra(*janela).text(), "0%");
    EXPECT_EQ(Barra(*janela).maximum(), 100);
    Barra(*janela).setValue(25);
    EXPECT_EQ(Barra(*janela).text(), "25%");
}

TEST(ProcessandoTest, DonoLiberaAJanela) {
    auto dono = std::make_unique<QWidget>();
    QPointer<QWidget> janela = AbreProcessando(dono.get(), "Carregando arquivo...", false, 0);
    ASSERT_TRUE(janela);
    EXPECT_TRUE(janela->isWindow());
    dono.reset();
    EXPECT_TRUE(janela.isNull());
}

TEST(ProcessandoTest, AtualizaSoAJanelaDoTopo) {
    const std::unique_ptr<QWidget> primeira(AbreProcessando(nullptr, "Primeira", false, 0));
    const std::unique_ptr<QWidget> segunda(AbreProcessando(nullptr, "Segunda", false, 0));
    AtualizaProcessando("Descompactando arquivo...");
    EXPECT_EQ(Status(*primeira), "Primeira");
    EXPECT_EQ(Status(*segunda), "Descompactando arquivo...");

    // The first comes to the top again.
    primeira->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(primeira.get()));
    AtualizaProcessando("Criando atalho...");
    EXPECT_EQ(Status(*primeira), "Criando atalho...");
    EXPECT_EQ(Status(*segunda), "Descompactando arquivo...");
}

TEST(ProcessandoTest, JanelaComTituloNaoContaComoProgresso) {
    const std::unique_ptr<QWidget> semTitulo(AbreProcessando(nullptr, "Primeira", false, 0));
    const std::unique_ptr<QWidget> comTitulo(AbreProcessando(nullptr, "Segunda", false, 0));
    comTitulo->setWindowTitle("Outra");
    AtualizaProcessando("Preparando para copiar...");
    EXPECT_EQ(Status(*semTitulo), "Preparando para copiar...");
    EXPECT_EQ(Status(*comTitulo), "Segunda");
}

TEST(ProcessandoTest, FecharEscondeEAindaRecebeAtualizacoes) {
    const std::unique_ptr<QWidget> janela(AbreProcessando(nullptr, "Carregando...", false, 0));
    QAction *fechar = janela->findChild<QAction *>("Fechar1");
    ASSERT_TRUE(fechar);
    EXPECT_EQ(fechar->text(), "Fechar");
    fechar->trigger();
    EXPECT_FALSE(janela->isVisible());
    AtualizaProcessando("Criando atalho...");
    EXPECT_EQ(Status(*janela), "Criando atalho...");
}

TEST(ProcessandoTest, SemJanelaNaoFazNada) {
    AtualizaProcessando("Ninguém ouve");
    for (QWidget *janela : QApplication::topLevelWidgets())
        EXPECT_STRNE(janela->metaObject()->className(), "TfrmProcessando");
}

// The caller keeps the thread busy after the call: the new text must be painted before it
// returns, without any event processing.
TEST(ProcessandoTest, RotuloRepintadoNaHora) {
    const std::unique_ptr<QWidget> janela(AbreProcessando(nullptr, "Carregando...", false, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(janela.get()));
    QWidget &rotulo = *janela->findChild<QLabel *>("LblMensagem");
    ContaPinturas contador(rotulo);
    AtualizaProcessando("Descompactando arquivo...");
    EXPECT_GE(contador.pinturas, 1);
}

} // namespace
