#include "tests/korvalib/TesteKorvaLib.h"

#include "korvalib/janelas/TFlatButton.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>

namespace korva::teste {
namespace {

// A flat button of a derived class: its class name is not "TFlatButton".
class TFlatButtonDerivado : public TFlatButton {
    Q_OBJECT

public:
    using TFlatButton::TFlatButton;
};

struct Estado {
    bool habilitado;
    bool visivel;
    bool operator==(const Estado &) const = default;
};

QAction *ComTag(QAction *acao, int tag, Estado estado = {true, true}) {
    acao->setProperty("Tag", tag);
    acao->setEnabled(estado.habilitado);
    acao->setVisible(estado.visivel);
    return acao;
}

// A top-level menu of the bar and its item.
QMenu *MenuDeTopo(QMenuBar &barra, const QString &titulo, int tag, Estado estado = {true, true}) {
    QMenu *menu = barra.addMenu(titulo);
    ComTag(menu->menuAction(), tag, estado);
    return menu;
}

class Botoes : public TesteKorvaLib {
protected:
    Botoes() {
        // Tags 0: untagged items and buttons.
        barraDeFerramentas.addAction("sem tag");
    }

    // A tool button with the tag, enabled and visible, whose state after the call is answered.
    Estado estadoDoBotao(int tag) {
        QAction *botao = ComTag(barraDeFerramentas.addAction(QString::number(tag)), tag);
        k.DefineToolButtons(&menu, &barraDeFerramentas);
        return {botao->isEnabled(), botao->isVisible()};
    }

    QMenuBar menu;
    QToolBar barraDeFerramentas;
};

constexpr Estado kDesabilitado{false, true};
constexpr Estado kInvisivel{true, false};
constexpr Estado kNormal{true, true};

TEST_F(Botoes, TagZeroSegueOPrimeiroItemDeTopoSemTag) {
    MenuDeTopo(menu, "Arquivo", 0, kDesabilitado);
    MenuDeTopo(menu, "Editar", 0, kNormal);
    k.DefineToolButtons(&menu, &barraDeFerramentas);
    EXPECT_FALSE(barraDeFerramentas.actions()[0]->isEnabled());
}

TEST_F(Botoes, ItemDeTopoPosteriorVenceSubitemAnterior) {
    MenuDeTopo(menu, "Arquivo", 1)->addAction(ComTag(new QAction("Sub", &menu), 7, kInvisivel));
    MenuDeTopo(menu, "Editar", 7, kDesabilitado);
    EXPECT_EQ(estadoDoBotao(7), kDesabilitado);
}

TEST_F(Botoes, ItemDeTopoAnteriorDecideSemExaminarSubitens) {
    MenuDeTopo(menu, "Arquivo", 7, kDesabilitado);
    MenuDeTopo(menu, "Editar", 1)->addAction(ComTag(new QAction("Sub", &menu), 7, kInvisivel));
    EXPECT_EQ(estadoDoBotao(7), kDesabilitado);
}

TEST_F(Botoes, ItensMaisFundosSeAplicamEmOrdemEOUltimoVence) {
    QMenu *arquivo = MenuDeTopo(menu, "Arquivo", 1);
    arquivo->addAction(ComTag(new QAction("A", &menu), 7, kInvisivel));
    arquivo->addAction(ComTag(new QAction("B", &menu), 7, kNormal)); // after a match: skipped
    QMenu *editar = MenuDeTopo(menu, "Editar", 2);
    QMenu *colar = editar->addMenu("Colar");
    ComTag(colar->menuAction(), 3);
    colar->addAction(ComTag(new QAction("Especial", &menu), 7, kDesabilitado));
    EXPECT_EQ(estadoDoBotao(7), kDesabilitado);
}

TEST_F(Botoes, TerceiroNivelPrimeiroQueCasaEncerraOSubmenu) {
    QMenu *arquivo = MenuDeTopo(menu, "Arquivo", 1);
    QMenu *recentes = arquivo->addMenu("Recentes");
    ComTag(recentes->menuAction(), 2);
    recentes->addAction(ComTag(new QAction("Um", &menu), 9, kInvisivel));
    recentes->addAction(ComTag(new QAction("Dois", &menu), 9, kDesabilitado));
    // "Um" hides the button; "Dois" would have shown it. (Qt reports a hidden action as
    // disabled too.)
    EXPECT_FALSE(estadoDoBotao(9).visivel);
}

TEST_F(Botoes, QuartoNivelNaoEExaminado) {
    QMenu *a = MenuDeTopo(menu, "A", 1);
    QMenu *b = a->addMenu("B");
    ComTag(b->menuAction(), 2);
    QMenu *c = b->addMenu("C");
    ComTag(c->menuAction(), 3);
    c->addAction(ComTag(new QAction("D", &menu), 4, kDesabilitado));
    EXPECT_EQ(estadoDoBotao(4), kNormal);
}

TEST_F(Botoes, SemItemCorrespondenteOBotaoNaoMuda) {
    MenuDeTopo(menu, "Arquivo", 1, kDesabilitado);
    EXPECT_EQ(estadoDoBotao(5), kNormal);
}

TEST_F(Botoes, MenuSimplesTambemServe) {
    QMenu simples;
    simples.addAction(ComTag(new QAction("Item", &simples), 4, kInvisivel));
    QAction *botao = ComTag(barraDeFerramentas.addAction("4"), 4);
    k.DefineToolButtons(&simples, &barraDeFerramentas);
    EXPECT_FALSE(botao->isVisible());
}

TEST_F(Botoes, BarraOuMenuVaziosNaoMudamNada) {
    QToolBar vazia;
    MenuDeTopo(menu, "Arquivo", 0, kDesabilitado);
    k.DefineToolButtons(&menu, &vazia);
    k.DefineToolButtons(&menu, nullptr);
    QMenuBar semItens;
    k.DefineToolButtons(&semItens, &barraDeFerramentas);
    k.DefineToolButtons(nullptr, &barraDeFerramentas);
    EXPECT_TRUE(barraDeFerramentas.actions()[0]->isEnabled());
}

TEST_F(Botoes, PainelSoOsTFlatButtonFilhosDiretosTomamOEstadoHabilitado) {
    MenuDeTopo(menu, "Arquivo", 3, {false, false});
    QWidget painel;
    auto *plano = new TFlatButton("plano", &painel);
    auto *comum = new QPushButton("comum", &painel);
    auto *derivado = new TFlatButtonDerivado("derivado", &painel);
    auto *interno = new QWidget(&painel);
    auto *neto = new TFlatButton("neto", interno);
    for (QWidget *w : std::initializer_list<QWidget *>{plano, comum, derivado, neto})
        w->setProperty("Tag", 3);
    painel.show();

    k.DefinePanelFlatButtons(&menu, &painel);

    EXPECT_STREQ(plano->metaObject()->className(), "TFlatButton");
    EXPECT_FALSE(plano->isEnabled());
    EXPECT_TRUE(plano->isVisible()); // only the enabled state is copied
    EXPECT_TRUE(comum->isEnabled());
    EXPECT_TRUE(derivado->isEnabled());
    EXPECT_TRUE(neto->isEnabled());
}

// Qt answers "disabled" for any hidden action: the buttons take the item's own flag, and the
// item is left as it was.
TEST_F(Botoes, ItemOcultoPassaOProprioEstadoHabilitado) {
    for (const bool habilitadoNoMenu : {true, false}) {
        QMenuBar barra;
        QAction *item = MenuDeTopo(barra, "Arquivo", 3, {habilitadoNoMenu, false})->menuAction();
        QWidget painel;
        auto *plano = new TFlatButton("plano", &painel);
        plano->setProperty("Tag", 3);
        plano->setEnabled(!habilitadoNoMenu);
        QToolBar ferramentas;
        QAction *botao = ComTag(ferramentas.addAction("3"), 3, {!habilitadoNoMenu, true});

        k.DefinePanelFlatButtons(&barra, &painel);
        k.DefineToolButtons(&barra, &ferramentas);

        EXPECT_EQ(plano->isEnabled(), habilitadoNoMenu);
        EXPECT_FALSE(botao->isVisible());
        botao->setVisible(true); // the caller shows it again: its own flag shows
        EXPECT_EQ(botao->isEnabled(), habilitadoNoMenu);
        EXPECT_FALSE(item->isVisible());
        item->setVisible(true);
        EXPECT_EQ(item->isEnabled(), habilitadoNoMenu);
    }
}

TEST_F(Botoes, PainelVazioOuNuloNaoMudaNada) {
    QWidget painel;
    k.DefinePanelFlatButtons(&menu, &painel);
    k.DefinePanelFlatButtons(&menu, nullptr);
    auto *plano = new TFlatButton("plano", &painel);
    k.DefinePanelFlatButtons(nullptr, &painel);
    EXPECT_TRUE(plano->isEnabled());
}

} // namespace
} // namespace korva::teste

#include "BotoesTest.moc"
