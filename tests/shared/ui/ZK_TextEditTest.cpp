#include "tests/shared/ui/Informacoes.h"
#include "tests/support/PastaTemporaria.h"

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/untZK_TextEdit.h"

#include "platform/Cp1252.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;
using Tipo = AplicacaoGravadora::Tipo;

namespace {

// A window with the edit under test, its label and a second field to take the focus.
class ZK_TextEditTest : public testing::Test {
protected:
    ZK_TextEditTest() {
        janela.resize(700, 200);
        edit = new TZK_TextEdit(&janela);
        edit->setObjectName("ZK_TextEdit_Teste");
        edit->ZK_Label()->resize(250, 22);
        edit->setGeometry(260, 32, 300, 22);
        proximo = new QLineEdit(&janela);
        proximo->setGeometry(260, 92, 300, 22);
        janela.show();
        janela.activateWindow();
        ativa = QTest::qWaitForWindowActive(&janela);
        edit->setFocus();
    }

    void SetUp() override { ASSERT_TRUE(ativa); }

    // Types text character by character, as key presses and releases without modifiers.
    void Digita(const QString &texto) {
        for (QChar c : texto)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void Confirma() { QTest::keyClick(edit, Qt::Key_Return); }
    QStringList Mensagens() const { return teste::Informacoes(gravadora); }

    AplicacaoGravadora &gravadora = InstalaGravadora();
    QWidget janela;
    TZK_TextEdit *edit;
    QLineEdit *proximo;
    bool ativa = false;
};

TEST_F(ZK_TextEditTest, EstadoInicial) {
    TZK_TextEdit novo;
    EXPECT_EQ(novo.geometry(), QRect(85, 0, 400, 22));
    EXPECT_TRUE(novo.text().isEmpty());
    EXPECT_EQ(novo.SomenteLetras(), slNão);
    EXPECT_EQ(novo.Capitular(), capNão);
    EXPECT_EQ(novo.AutoCompletar(), acNão);
    EXPECT_EQ(novo.PosicaoLabel(), poslLeft);
    EXPECT_TRUE(novo.ArquivoLookUpItems().isEmpty());
    EXPECT_EQ(novo.font().family(), "Verdana");
    EXPECT_TRUE(novo.font().bold());
    EXPECT_EQ(novo.Estilo().corBorda, QColor(0x98, 0xB4, 0xD1));
    EXPECT_EQ(novo.Estilo().corFundo, QColor(Qt::white));
    EXPECT_EQ(novo.EstiloFoco().corFundo, QColor(0xFF, 0xFF, 0xD2));
    EXPECT_EQ(novo.EstiloFoco().corBorda, QColor(0xFF, 0xB8, 0x71));

    const RotuloZK *rotulo = novo.ZK_Label();
    ASSERT_TRUE(rotulo);
    EXPECT_EQ(rotulo->objectName(), "SubLabel");
    EXPECT_EQ(rotulo->text(), "Label");
    EXPECT_EQ(rotulo->height(), 22);
    EXPECT_EQ(rotulo->font().family(), "Arial");
    EXPECT_EQ(rotulo->CorTexto(), QColor(0x00, 0x2B, 0x55));
    EXPECT_EQ(rotulo->Estilo().corFundo, QColor(0xCD, 0xDD, 0xED));
    EXPECT_EQ(rotulo->Estilo().corBorda, QColor(0x98, 0xB4, 0xD1));
    // Without a parent the label never shows as a window of its own.
    novo.show();
    EXPECT_FALSE(rotulo->isVisible());
}

// --- Label placement ------------------------------------------------------------------------

struct CasoPosicao {
    TPosicaoLabel posicao;
    QRect lugar; // with the edit at (260, 32) and 300 x 22, label 250 wide
    bool transparente;
    bool contorno;
    Qt::Alignment alinhamento;
};

void PrintTo(const CasoPosicao &caso, std::ostream *saida) {
    *saida << "PosicaoLabel=" << caso.posicao;
}

class PosicaoLabelTest : public ZK_TextEditTest, public testing::WithParamInterface<CasoPosicao> {};

TEST_P(PosicaoLabelTest, LabelColadoAoEdit) {
    const CasoPosicao caso = GetParam();
    edit->ZK_Label()->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    edit->setPosicaoLabel(caso.posicao);
    // Changing the placement alone does not move the label.
    EXPECT_EQ(edit->ZK_Label()->geometry(), QRect(12, 32, 250, 22));
    edit->move(261, 32);
    edit->move(260, 32);
    const RotuloZK &rotulo = *edit->ZK_Label();
    EXPECT_EQ(rotulo.geometry(), caso.lugar);
    EXPECT_EQ(rotulo.Transparente(), caso.transparente);
    EXPECT_EQ(rotulo.Estilo().contorno, caso.contorno);
    EXPECT_EQ(rotulo.alignment(), caso.alinhamento);
    EXPECT_TRUE(rotulo.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Posicoes, PosicaoLabelTest,
    testing::Values(
        CasoPosicao{poslLeft, {12, 32, 250, 22}, false, true, Qt::AlignLeft | Qt::AlignVCenter},
        CasoPosicao{poslLeftSemContornoAlEsq,
                    {12, 32, 250, 22},
                    true,
                    false,
                    Qt::AlignLeft | Qt::AlignVCenter},
        CasoPosicao{poslLeftSemContornoAlDir,
                    {12, 32, 250, 22},
                    true,
                    false,
                    Qt::AlignRight | Qt::AlignVCenter},
        // The top placement keeps the alignment as it was.
        CasoPosicao{
            poslTop, {260, 14, 250, 22}, true, false, Qt::AlignHCenter | Qt::AlignVCenter}));

TEST_F(ZK_TextEditTest, LabelSegueMovimentoTamanhoEVisibilidade) {
    EXPECT_EQ(edit->ZK_Label()->parentWidget(), &janela);
    EXPECT_EQ(edit->ZK_Label()->geometry(), QRect(12, 32, 250, 22));
    edit->setGeometry(300, 60, 200, 30);
    EXPECT_EQ(edit->ZK_Label()->geometry(), QRect(52, 60, 250, 30));
    edit->hide();
    EXPECT_FALSE(edit->ZK_Label()->isVisible());
    edit->show();
    EXPECT_TRUE(edit->ZK_Label()->isVisible());

    QWidget outro;
    edit->setParent(&outro);
    EXPECT_EQ(edit->ZK_Label()->parentWidget(), &outro);
    edit->setParent(&janela);
}

TEST_F(ZK_TextEditTest, LabelDestruidoAntesEEsquecido) {
    delete edit->ZK_Label();
    EXPECT_EQ(edit->ZK_Label(), nullptr);
    edit->move(100, 100);
    edit->PosicionaLabel();
}

TEST_F(ZK_TextEditTest, SomenteLeituraMudaOFundoNoProximoAjuste) {
    edit->setReadOnly(true);
    EXPECT_EQ(edit->Estilo().corFundo, QColor(Qt::white));
    edit->resize(301, 22);
    EXPECT_EQ(edit->Estilo().corFundo, QColor(0xF4, 0xF4, 0xF4));
    EXPECT_TRUE(edit->styleSheet().contains("#f4f4f4"));
    edit->setReadOnly(false);
    edit->resize(300, 22);
    EXPECT_EQ(edit->Estilo().corFundo, QColor(Qt::white));
}

// --- Letters only ---------------------------------------------------------------------------

TEST_F(ZK_TextEditTest, SomenteLetrasAoDigitar) {
    const QString recusado = QString::fromUtf8("O texto contém caracteres não permitidos:\r\n");
    edit->setSomenteLetras(slSim);
    Digita("Jo");
    Digita("1");
    EXPECT_EQ(edit->text(), "Jo");
    EXPECT_EQ(Mensagens(), QStringList{recusado + "1"});

    Digita(QString::fromUtf8("ãç- 'á"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("Joãç- 'á"));
    Digita("x");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QString::fromUtf8("Joãç- 'á"));
    // The message names the refused character in upper case.
    Digita(QString::fromUtf8("ß"));
    EXPECT_EQ(Mensagens(), QStringList({recusado + "1", recusado + QString::fromUtf8("ß")}));
}

TEST_F(ZK_TextEditTest, SemSomenteLetrasAceitaTudo) {
    Digita("Rua 7, nº 10");
    EXPECT_EQ(edit->text(), QString::fromUtf8("Rua 7, nº 10"));
    EXPECT_TRUE(Mensagens().isEmpty());
}

TEST_F(ZK_TextEditTest, ColarComCtrlVEFiltradoAoConfirmar) {
    edit->setSomenteLetras(slSim);
    QGuiApplication::clipboard()->setText("Ana2");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), "Ana2");
    EXPECT_TRUE(Mensagens().isEmpty());
    Confirma();
    EXPECT_EQ(Mensagens(),
              QStringList{QString::fromUtf8("O texto contém caracteres não permitidos:\r\nAna2")});
    EXPECT_EQ(edit->text(), "Ana");
}

TEST_F(ZK_TextEditTest, ValorEmBrancoNaoDesligaAVerificacao) {
    edit->setSomenteLetras(slSim);
    Digita("  ");
    Confirma();
    EXPECT_TRUE(Mensagens().isEmpty());
    // A paste from the context menu, after a blank value, is still checked.
    edit->selectAll();
    edit->insert("Rua 7");
    Confirma();
    EXPECT_EQ(Mensagens().size(), 1);
    EXPECT_EQ(edit->text(), "Rua ");
}

// --- Capitalisation -------------------------------------------------------------------------

TEST_F(ZK_TextEditTest, CapitulaAoDigitarNoFim) {
    edit->setCapitular(capSim);
    Digita(QString::fromUtf8("joão da silva"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("João da Silva"));
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

TEST_F(ZK_TextEditTest, NaoCapitulaNoMeioNemSemCapitular) {
    edit->setCapitular(capSim);
    edit->setText("maria");
    edit->setCursorPosition(2);
    Digita("x");
    EXPECT_EQ(edit->text(), "maxria");

    edit->setCapitular(capNão);
    edit->clear();
    Digita(QString::fromUtf8("joão"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("joão"));
}

TEST_F(ZK_TextEditTest, NaoCapitulaComCapsLockNemComTeclasDeNavegacao) {
    edit->setCapitular(capSim);
    edit->setText("ana");
    edit->setModified(true);
    // A capital letter without Shift: Caps Lock is on.
    Digita("B");
    EXPECT_EQ(edit->text(), "anaB");
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->text(), "anaB");
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->text(), "anaB");
    // Home is not among the skipped keys, but the caret must stand at the end.
    QTest::keyClick(edit, Qt::Key_Home);
    EXPECT_EQ(edit->text(), "anaB");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "Anab");
}

TEST_F(ZK_TextEditTest, NaoCapitulaSemModificacaoDesdeAEntrada) {
    edit->setCapitular(capSim);
    edit->setText("ana");
    proximo->setFocus();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), "ana");
}

TEST_F(ZK_TextEditTest, CaixaAltaNaoCapitula) {
    edit->setCapitular(capSim);
    edit->setCharCase(ecUpperCase);
    Digita(QString::fromUtf8("joão"));
    EXPECT_EQ(edit->text(), QString::fromUtf8("JOÃO"));
}

// --- Filler ---------------------------------------------------------------------------------

TEST_F(ZK_TextEditTest, AtalhosDePreenchimento) {
    struct Caso {
        const char *atalho;
        int tamanho; // 0: no limit
        const char *esperado;
    };
    const Caso casos[] = {{".", 4, ".-.-"}, {".", 5, ".-.-."}, {"*", 5, "*****"},
                          {"*", 0, ""},     {".", 0, ""},      {".", 1, "."}};
    edit->setAutoCompletar(acSim);
    for (const Caso &caso : casos) {
        edit->clear();
        edit->setMaxLength(caso.tamanho ? caso.tamanho : 32767);
        edit->setFocus();
        ASSERT_EQ(janela.focusWidget(), edit);
        Digita(caso.atalho);
        EXPECT_EQ(edit->text(), caso.esperado) << caso.atalho << caso.tamanho;
        EXPECT_EQ(janela.focusWidget(), proximo) << caso.atalho << caso.tamanho;
    }
}

TEST_F(ZK_TextEditTest, SemAutoCompletarOAtalhoFicaComoDigitado) {
    edit->setMaxLength(4);
    Digita(".");
    EXPECT_EQ(edit->text(), ".");
    EXPECT_EQ(janela.focusWidget(), edit);
}

// --- History file ---------------------------------------------------------------------------

TEST_F(ZK_TextEditTest, HistoricoCarregaConverteECresce) {
    teste::PastaTemporaria pasta;
    const QString arquivo =
        pasta.grava("historico.txt", ParaCp1252(QString::fromUtf8("Ana\r\nJoão\r\n")));

    edit->setCharCase(ecUpperCase);
    edit->setArquivoLookUpItems(arquivo);
    EXPECT_EQ(edit->LookupItems(), QStringList({"ANA", QString::fromUtf8("JOÃO")}));

    // Entering reloads the file as it is.
    proximo->setFocus();
    edit->setFocus();
    EXPECT_EQ(edit->LookupItems(), QStringList({"Ana", QString::fromUtf8("João")}));

    Digita("beto");
    Confirma();
    EXPECT_EQ(edit->LookupItems(), QStringList({"Ana", QString::fromUtf8("João"), "BETO"}));
    EXPECT_EQ(pasta.le("historico.txt"), ParaCp1252(QString::fromUtf8("Ana\r\nJoão\r\nBETO\r\n")));

    // A value already in the list does not rewrite the file.
    pasta.grava("historico.txt", "mexido\r\n");
    edit->clear();
    Digita("beto");
    Confirma();
    EXPECT_EQ(edit->LookupItems().count("BETO"), 1);
    EXPECT_EQ(pasta.le("historico.txt"), "mexido\r\n");
}

TEST_F(ZK_TextEditTest, HistoricoAusenteECriadoPeloPrimeiroValor) {
    teste::PastaTemporaria pasta;
    edit->setArquivoLookUpItems(pasta.arquivo("novo.txt"));
    EXPECT_TRUE(edit->LookupItems().isEmpty());
    Digita(QString::fromUtf8("São Paulo"));
    Confirma();
    EXPECT_EQ(pasta.le("novo.txt"), ParaCp1252(QString::fromUtf8("São Paulo\r\n")));
}

TEST_F(ZK_TextEditTest, HistoricoCompletaAoDigitar) {
    teste::PastaTemporaria pasta;
    edit->setArquivoLookUpItems(pasta.grava("historico.txt", "Curitiba\r\nCampinas\r\n"));
    Digita("Cur");
    EXPECT_EQ(edit->text(), "Curitiba");
}

TEST_F(ZK_TextEditTest, HistoricoSemGravacaoPossivelFicaNaMemoria) {
    edit->setArquivoLookUpItems("/caminho/que/nao/existe/historico.txt");
    Digita("Ana");
    Confirma();
    EXPECT_EQ(edit->LookupItems(), QStringList({"Ana"}));
    EXPECT_TRUE(Mensagens().isEmpty());
}

// --- Click ----------------------------------------------------------------------------------

TEST_F(ZK_TextEditTest, CliqueNoModoAjudaAbreAPaginaDoCampo) {
    edit->setHelpContext(42);
    gravadora.setCursor(Cursor::Ajuda);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(gravadora.cursor(), Cursor::Padrao);
    const auto abertos = gravadora.chamadas(Tipo::Shell);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].texto, "https://ajuda.korva.com.br/variaveis/variavelc_42.htm");

    // Without a help number only the cursor goes back.
    edit->setHelpContext(0);
    gravadora.setCursor(Cursor::Ajuda);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(gravadora.cursor(), Cursor::Padrao);
    EXPECT_EQ(gravadora.chamadas(Tipo::Shell).size(), 1);
}

TEST_F(ZK_TextEditTest, CliqueEmCampoEmBrancoPoeOCursorNoInicio) {
    edit->setText("   ");
    edit->selectAll();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(250, 11));
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_TRUE(gravadora.chamadas(Tipo::Shell).isEmpty());
}

TEST_F(ZK_TextEditTest, SairSemAlterarNaoConfirma) {
    teste::PastaTemporaria pasta;
    edit->setArquivoLookUpItems(pasta.arquivo("historico.txt"));
    proximo->setFocus();
    edit->setFocus();
    proximo->setFocus();
    EXPECT_TRUE(edit->LookupItems().isEmpty());
    EXPECT_FALSE(QFile::exists(pasta.arquivo("historico.txt")));
}

TEST_F(ZK_TextEditTest, ConfirmarLevaOCursorAoFim) {
    Digita("abcdef");
    edit->setCursorPosition(2);
    Confirma();
    EXPECT_EQ(edit->cursorPosition(), 6);
}

} // namespace

namespace {

// Leading blanks stay as typed in an empty field, with the connection page's settings
// (capitalisation off) and with capitalisation on, which still capitalises what follows them;
// real key events for the space bar.
TEST_F(ZK_TextEditTest, BrancosIniciaisFicamComoDigitados) {
    for (const TCapitular capitular : {capNão, capSim}) {
        edit->clear();
        edit->setCapitular(capitular);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Space);
        QTest::keyClick(edit, Qt::Key_Space);
        Digita("A");
        EXPECT_EQ(edit->text(), "  A") << capitular;
        Digita(" b");
        EXPECT_EQ(edit->text(), capitular == capSim ? "  A B" : "  A b") << capitular;
    }
}

} // namespace
