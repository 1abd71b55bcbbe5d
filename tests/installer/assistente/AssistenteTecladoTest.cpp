// The wizard from the keyboard alone: Return presses the focused button of every page, the
// module page's grid is left with Ctrl+Tab, and Alt+E extracts the chosen row.

#include "tests/installer/assistente/AssistenteBanco.h"

#include <QTest>

using namespace assistente_banco;

namespace {

class AssistenteTecladoTest : public AssistenteBancoTest {
protected:
    void SetUp() override {
        AssistenteBancoTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Focuses the control and presses the key on whatever has the focus then.
    void tecla(QWidget *foco, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier) {
        // A progress window shown meanwhile took the activation: the operator is back.
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (foco)
            foco->setFocus();
        ASSERT_NE(form->focusWidget(), nullptr);
        QTest::keyClick(form->focusWidget(), Qt::Key(tecla), modificadores);
    }
    int linhaDaVersao(const char *versao) const {
        auto *modelo = roteiro->componente<QTableView>("DbGrdModulos")->model();
        return modelo->match(modelo->index(0, 3), Qt::DisplayRole, versao)[0].row();
    }
};

} // namespace

TEST_F(AssistenteTecladoTest, ReturnNoBotaoFocadoAvancaEmCadaPagina) {
    roteiro->clicaItem("RdGrpSelecaoSistema", 1);
    roteiro->escolheUnidade('D');
    for (const int enter : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(enter);
        tecla(roteiro->componente("BtnAvancarSistema"), enter);
        ASSERT_EQ(roteiro->paginaAtual(), "TbShtConexao");
        PreencheConexao("localhost", banco->arquivo());
        limpa();
        tecla(roteiro->componente("BtnTestarConexao"), enter);
        EXPECT_EQ(mensagens(), QStringList{"KORVA | Conexão efetuada com sucesso"});
        tecla(roteiro->componente("BtnVoltaConfigConexao"), enter);
        EXPECT_EQ(roteiro->paginaAtual(), "TbShtSelecaoSistema");
    }
    // Space still presses it; Return in a field presses nothing.
    tecla(roteiro->componente("BtnAvancarSistema"), Qt::Key_Space);
    ASSERT_EQ(roteiro->paginaAtual(), "TbShtConexao");
    tecla(roteiro->componente("ZK_TextEdit_CaminhoBD"), Qt::Key_Return);
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtConexao");
    limpa();
    tecla(roteiro->componente("BtnAvancarConexao"), Qt::Key_Return);
    EXPECT_EQ(roteiro->paginaAtual(), "TbShtExtrairModulo");
}

TEST_F(AssistenteTecladoTest, GradeSaiComCtrlTabEReturnOuAltEExtraemALinhaEscolhida) {
    ChegaAosModulos();
    auto *grade = roteiro->componente<QTableView>("DbGrdModulos");
    QWidget *botao = roteiro->componente("BtnExtrairArquivo");
    grade->setFocus();
    grade->setCurrentIndex(grade->model()->index(linhaDaVersao("1.0.0.1"), 0));

    // Tab moves between the cells, the focus stays in the grid.
    tecla(nullptr, Qt::Key_Tab);
    EXPECT_EQ(form->focusWidget(), grade);
    EXPECT_EQ(grade->currentIndex().column(), 1);
    tecla(nullptr, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(grade->currentIndex().column(), 0);
    EXPECT_EQ(grade->currentIndex().row(), linhaDaVersao("1.0.0.1"));

    tecla(nullptr, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(form->focusWidget(), botao);
    limpa();
    tecla(nullptr, Qt::Key_Return);
    EXPECT_EQ(mensagens().value(mensagens().size() - 1), kSucessoExtracao)
        << "after the signature policy's warning";
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), "painel 1");

    // Back into the grid with Shift+Tab, another row with the arrow keys, Alt+E there; out of
    // the grid backwards with Ctrl+Shift+Tab.
    tecla(nullptr, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(form->focusWidget(), grade);
    grade->setCurrentIndex(grade->model()->index(linhaDaVersao("1.0.0.1"), 0));
    const int outra = linhaDaVersao("1.0.0.2");
    tecla(nullptr, outra > grade->currentIndex().row() ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(grade->currentIndex().row(), outra);
    limpa();
    tecla(nullptr, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(mensagens().value(mensagens().size() - 1), kSucessoExtracao)
        << "after the signature policy's warning";
    EXPECT_EQ(raiz.le("d/KORVA/FALCIRA/PAINEL.EXE"), "painel 2");
    EXPECT_EQ(roteiro->componente<QPushButton>("BtnExtrairArquivo")->text(), "Extrair arquivo");
    tecla(grade, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NE(form->focusWidget(), grade);
}
