#include "tests/shared/ui/Informacoes.h"
#include "tests/support/PastaTemporaria.h"

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/AplicacaoQt.h"
#include "shared/ui/Componentes.h"
#include "shared/ui/IconesMensagem.h"
#include "shared/ui/OpcoesMensagem.h"
#include "shared/ui/RegistroFormularios.h"
#include "shared/ui/untLib_Mensagem.h"

#include "platform/ArquivoIni.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <array>

using namespace korva;
using Tipo = AplicacaoGravadora::Tipo;

namespace {

const char *const NomesOpcoes[] = {"BtnOpcao1", "BtnOpcao2", "BtnOpcao3"};

QPushButton &Opcao(QWidget &janela, int indice) {
    return Componente<QPushButton>(janela, NomesOpcoes[indice]);
}

QString Linhas(int quantidade) {
    QStringList linhas;
    for (int i = 1; i <= quantidade; ++i)
        linhas.append(QString("Linha %1").arg(i));
    return linhas.join("\r\n");
}

class MensagemTest : public testing::Test {
protected:
    AplicacaoGravadora &gravadora = InstalaGravadora();
};

// --- Option codes: buttons, captions, answers, default button, image -------------------------

struct CasoOpcoes {
    int opcoes;
    int botaoPadrao;
    std::array<const char *, 3> legendas; // nullptr: hidden
    std::array<int, 3> respostas;
    int padrao; // -1: none
    int icone;
};

void PrintTo(const CasoOpcoes &caso, std::ostream *saida) {
    *saida << "Opcoes=" << caso.opcoes << ",BotaoPadrao=" << caso.botaoPadrao;
}

constexpr const char *Oculto = nullptr;

class OpcoesTest : public MensagemTest, public testing::WithParamInterface<CasoOpcoes> {
protected:
    int Exibe(int botaoPadrao) {
        return ExibeMensagem(1, "Texto", GetParam().opcoes, QString(), QString(), 8000, {},
                             botaoPadrao);
    }
};

TEST_P(OpcoesTest, BotoesLegendasRespostasPadraoEImagem) {
    const CasoOpcoes caso = GetParam();
    const bool soOk =
        caso.legendas[0] == Oculto && caso.legendas[1] == Oculto && caso.legendas[2] != Oculto;
    gravadora.aoMostrarModal([&](QWidget &janela) {
        for (int i = 0; i < 3; ++i) {
            QPushButton &botao = Opcao(janela, i);
            ASSERT_EQ(botao.isVisible(), caso.legendas[i] != Oculto) << NomesOpcoes[i];
            if (caso.legendas[i]) {
                EXPECT_EQ(botao.text(), QString::fromUtf8(caso.legendas[i]));
                EXPECT_EQ(botao.property("Tag").toInt(), caso.respostas[i]);
                EXPECT_TRUE(botao.isEnabled());
            }
            EXPECT_EQ(botao.isDefault(), i == caso.padrao) << NomesOpcoes[i];
        }
        EXPECT_EQ(Componente<QLabel>(janela, "ImgMensagem").pixmap().toImage(),
                  ImagensMensagem().at(caso.icone).toImage());
        // Only the OK-only set arms the timer.
        EXPECT_EQ(Componente<QTimer>(janela, "TmrTempoEspera").isActive(), soOk);
    });
    EXPECT_EQ(Exibe(caso.botaoPadrao), 0);

    bool algumBotao = false;
    for (int i = 0; i < 3; ++i) {
        if (!caso.legendas[i])
            continue;
        algumBotao = true;
        gravadora.aoMostrarModal(
            [i](QWidget &janela) { QTest::mouseClick(&Opcao(janela, i), Qt::LeftButton); });
        EXPECT_EQ(Exibe(caso.botaoPadrao), caso.respostas[i]) << NomesOpcoes[i];
    }
    if (!algumBotao) {
        // Never impossible to close: Escape answers Cancel when nothing else can.
        gravadora.aoMostrarModal([](QWidget &janela) { QTest::keyClick(&janela, Qt::Key_Escape); });
        EXPECT_EQ(Exibe(caso.botaoPadrao), IDCANCEL);
    }
}

// Without windows a numbered message answers at once as the dialog's default button would.
TEST_P(OpcoesTest, SemJanelaRespondeComoOBotaoPadrao) {
    const CasoOpcoes caso = GetParam();
    MensagemNumerada mensagem;
    mensagem.opcoes = caso.opcoes;
    mensagem.botaoPadrao = caso.botaoPadrao;
    EXPECT_EQ(RespostaPadrao(mensagem), caso.padrao < 0 ? 0 : caso.respostas[caso.padrao]);
}

INSTANTIATE_TEST_SUITE_P(
    Conjuntos, OpcoesTest,
    testing::Values(CasoOpcoes{0, 0, {Oculto, Oculto, "&Ok"}, {0, 0, 1}, 2, 0},
                    CasoOpcoes{1, 0, {Oculto, "&Ok", "&Cancelar"}, {0, 1, 2}, 1, 0},
                    CasoOpcoes{1, 512, {Oculto, "&Ok", "&Cancelar"}, {0, 1, 2}, 2, 0},
                    CasoOpcoes{1, 256, {Oculto, "&Ok", "&Cancelar"}, {0, 1, 2}, 2, 0},
                    CasoOpcoes{2, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 0},
                    CasoOpcoes{3, 0, {"&Sim", "&Não", "&Cancelar"}, {6, 7, 2}, 0, 0},
                    CasoOpcoes{3, 256, {"&Sim", "&Não", "&Cancelar"}, {6, 7, 2}, 1, 0},
                    CasoOpcoes{3, 512, {"&Sim", "&Não", "&Cancelar"}, {6, 7, 2}, 2, 0},
                    CasoOpcoes{3, 1, {"&Sim", "&Não", "&Cancelar"}, {6, 7, 2}, -1, 0},
                    CasoOpcoes{4, 0, {Oculto, "&Sim", "&Não"}, {0, 6, 7}, 1, 0},
                    CasoOpcoes{4, 512, {Oculto, "&Sim", "&Não"}, {0, 6, 7}, 2, 0},
                    CasoOpcoes{5, 0, {Oculto, "&Repetir", "&Cancelar"}, {0, 4, 2}, 1, 0},
                    CasoOpcoes{5, 256, {Oculto, "&Repetir", "&Cancelar"}, {0, 4, 2}, 2, 0},
                    CasoOpcoes{16, 0, {Oculto, Oculto, "&Ok"}, {0, 0, 1}, 2, 0},
                    CasoOpcoes{18, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 0},
                    CasoOpcoes{32 + 1, 0, {Oculto, "&Ok", "&Cancelar"}, {0, 1, 2}, 1, 1},
                    CasoOpcoes{34, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 1},
                    CasoOpcoes{48, 0, {Oculto, Oculto, "&Ok"}, {0, 0, 1}, 2, 2},
                    CasoOpcoes{50, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 2},
                    CasoOpcoes{64 + 4, 0, {Oculto, "&Sim", "&Não"}, {0, 6, 7}, 1, 3},
                    CasoOpcoes{66, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 3},
                    // Values that stay above 5 after one icon code is removed select no button set.
                    CasoOpcoes{7, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 0},
                    CasoOpcoes{64 + 16, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 3},
                    CasoOpcoes{-1, 0, {Oculto, Oculto, Oculto}, {0, 0, 0}, -1, 0}));

TEST_F(MensagemTest, LegendasProprias) {
    struct Caso {
        int opcoes;
        QStringList botoes;
        std::array<const char *, 3> legendas;
        int respostaDoSegundo; // the answer codes stay those of the set
    };
    const Caso casos[] = {
        {1, {"Salvar", "Descartar"}, {Oculto, "&Salvar", "&Descartar"}, IDOK},
        {4, {"Salvar", "Descartar", "Outro"}, {Oculto, "&Salvar", "&Descartar"}, IDYES},
        {4, {"Salvar"}, {Oculto, "&Sim", "&Não"}, IDYES},
        {3, {"Salvar", "Descartar"}, {"&Sim", "&Não", "&Cancelar"}, IDNO},
        {5, {"Salvar", "Descartar"}, {Oculto, "&Repetir", "&Cancelar"}, IDRETRY},
    };
    for (const Caso &caso : casos) {
        gravadora.aoMostrarModal([&](QWidget &janela) {
            for (int i = 0; i < 3; ++i) {
                if (caso.legendas[i]) {
                    EXPECT_EQ(Opcao(janela, i).text(), QString::fromUtf8(caso.legendas[i]));
                }
            }
            QTest::mouseClick(&Opcao(janela, 1), Qt::LeftButton);
        });
        EXPECT_EQ(ExibeMensagem(1, "Texto", caso.opcoes, QString(), QString(), 0, caso.botoes),
                  caso.respostaDoSegundo);
    }
}

// --- Timer ----------------------------------------------------------------------------------

// Fires the armed timer now instead of after its interval and waits for the dialog to close.
void DisparaTemporizador(QWidget &janela, int intervaloEsperado) {
    auto &temporizador = Componente<QTimer>(janela, "TmrTempoEspera");
    ASSERT_TRUE(temporizador.isActive());
    EXPECT_EQ(temporizador.interval(), intervaloEsperado);
    temporizador.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !janela.isVisible(); }, 2000));
}

TEST_F(MensagemTest, TemporizadorRespondeOk) {
    gravadora.aoMostrarModal([](QWidget &janela) { DisparaTemporizador(janela, 8000); });
    EXPECT_EQ(ExibeMensagem(2, "Falha ao conectar.", 16, QString(), QString(), 8000), IDOK);
}

TEST_F(MensagemTest, TemporizadorComCaixaMarcadaResponde10) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        QTest::mouseClick(&Componente<QCheckBox>(janela, "ChkBxConfirmacao"), Qt::LeftButton, {},
                          QPoint(6, 8));
        DisparaTemporizador(janela, 8000);
    });
    EXPECT_EQ(ExibeMensagem(2, "Falha", 16, "Li a mensagem", QString(), 8000), 10);
}

// --- Confirmation box -----------------------------------------------------------------------

TEST_F(MensagemTest, CaixaDeConfirmacaoSeguraOkRepetirESim) {
    struct Caso {
        int opcoes;
        std::array<bool, 3> habilitados; // before the box is ticked; hidden ones count as true
    };
    const Caso casos[] = {{1, {true, false, true}},
                          {3, {false, true, true}},
                          {4, {true, false, true}},
                          {5, {true, false, true}}};
    for (const Caso &caso : casos) {
        gravadora.aoMostrarModal([&](QWidget &janela) {
            auto &caixa = Componente<QCheckBox>(janela, "ChkBxConfirmacao");
            EXPECT_TRUE(caixa.isVisible());
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Opcao(janela, i).isEnabled(), caso.habilitados[i]) << caso.opcoes << i;
            QTest::mouseClick(&caixa, Qt::LeftButton, {}, QPoint(6, 8));
            for (int i = 0; i < 3; ++i)
                EXPECT_TRUE(Opcao(janela, i).isEnabled()) << caso.opcoes << i;
            QTest::mouseClick(&caixa, Qt::LeftButton, {}, QPoint(6, 8));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Opcao(janela, i).isEnabled(), caso.habilitados[i]) << caso.opcoes << i;
            janela.close();
            EXPECT_TRUE(janela.isVisible());
            // Ticked again: any button answers 10, also the one never held back.
            QTest::mouseClick(&caixa, Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton);
        });
        EXPECT_EQ(ExibeMensagem(1, "Texto", caso.opcoes, "Estou ciente"), 10) << caso.opcoes;
    }
}

TEST_F(MensagemTest, SemMarcarACaixaCancelarRespondeCancelar) {
    gravadora.aoMostrarModal(
        [](QWidget &janela) { QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton); });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 1, "Estou ciente"), IDCANCEL);
}

// --- Keyboard and closing -------------------------------------------------------------------

TEST_F(MensagemTest, EnterRespondeOkMesmoComOkDesabilitado) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_FALSE(Opcao(janela, 2).isEnabled());
        QWidget *foco = janela.focusWidget() ? janela.focusWidget()
                                             : &Componente<QCheckBox>(janela, "ChkBxConfirmacao");
        QTest::keyClick(foco, Qt::Key_Return);
    });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 0, "Estou ciente"), IDOK);
}

TEST_F(MensagemTest, EnterNoMemoPassaOFocoAdiante) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        auto &memo = Componente<QPlainTextEdit>(janela, "MmMensagem");
        memo.setFocus();
        QTest::keyClick(&memo, Qt::Key_Return);
        EXPECT_TRUE(janela.isVisible());
        ASSERT_EQ(janela.focusWidget(), &Opcao(janela, 1));
        QTest::keyClick(janela.focusWidget(), Qt::Key_Enter);
    });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 1), IDOK);
}

TEST_F(MensagemTest, EnterPressionaOBotaoEmFoco) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_EQ(janela.focusWidget(), &Opcao(janela, 1));
        Opcao(janela, 2).setFocus();
        QTest::keyClick(&Opcao(janela, 2), Qt::Key_Return);
    });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 1), IDCANCEL);
}

TEST_F(MensagemTest, FecharAntesDeResponderERecusado) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_FALSE(janela.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(janela.close());
        EXPECT_TRUE(janela.isVisible());
        QTest::keyClick(janela.focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(janela.isVisible());
        QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton);
    });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 4), IDNO);
}

TEST_F(MensagemTest, SemBotoesNemLinkGanhaCaixaDeFechar) {
    for (const QString &confirmacao : {QString(), QString("Estou ciente")}) {
        gravadora.aoMostrarModal([](QWidget &janela) {
            EXPECT_TRUE(janela.windowFlags().testFlag(Qt::WindowCloseButtonHint));
            EXPECT_TRUE(janela.close());
        });
        EXPECT_EQ(ExibeMensagem(1, "Texto", 2, confirmacao), IDCANCEL);
    }
}

TEST_F(MensagemTest, SemBotoesOLinkEASaida) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_FALSE(janela.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(janela.close());
        QTest::mouseClick(&Componente<QLabel>(janela, "LblAbrirLocalArquivo"), Qt::LeftButton);
    });
    EXPECT_EQ(ExibeMensagem(1, "Texto", 2, QString(), "/tmp"), IDOK);
}

TEST_F(MensagemTest, SemRespostaDevolveZero) {
    EXPECT_EQ(ExibeMensagem(1, "Texto", 1), 0);
}

// --- Size -----------------------------------------------------------------------------------

TEST_F(MensagemTest, AlturaCresceComAsLinhas) {
    struct Caso {
        int linhas;
        bool confirmacao;
        int altura;
        int painel;
    };
    const Caso casos[] = {{1, false, 134, 62},   {4, false, 134, 62}, {5, false, 150, 78},
                          {50, false, 678, 606}, {4, true, 156, 84},  {5, true, 172, 100},
                          {50, true, 700, 628}};
    for (const Caso &caso : casos) {
        gravadora.aoMostrarModal([&](QWidget &janela) {
            EXPECT_EQ(janela.height(), caso.altura) << caso.linhas << caso.confirmacao;
            EXPECT_EQ(janela.width(), 504);
            const QWidget &painel = Componente<QWidget>(janela, "Panel1");
            EXPECT_EQ(painel.geometry(), QRect(5, 5, 494, caso.painel));
            EXPECT_EQ(Componente<QPlainTextEdit>(janela, "MmMensagem").geometry(),
                      QRect(41, 0, 453, caso.painel));
            EXPECT_EQ(Componente<QWidget>(janela, "PnlBotoes").geometry(),
                      QRect(0, caso.altura - 40, 504, 40));
            const QWidget &pnlCaixa = Componente<QWidget>(janela, "PnlMensagemChkBx");
            EXPECT_EQ(pnlCaixa.isVisible(), caso.confirmacao);
            if (caso.confirmacao) {
                EXPECT_EQ(pnlCaixa.y(), caso.painel + 9);
            }
        });
        ExibeMensagem(0, Linhas(caso.linhas), 0, caso.confirmacao ? "Estou ciente" : "");
    }
}

// --- Texts ----------------------------------------------------------------------------------

TEST(TextoMensagemTest, Catalogo) {
    const std::pair<int, const char *> catalogo[] = {
        {114, "\r\nData inicial não informada ou não é uma data válida."},
        {115, "\r\nData final não informada ou não é uma data válida."},
        {116, "\r\nData inicial é maior que a data atual."},
        {117, "\r\nData final é maior que a data atual."},
        {118, "\r\nData inicial é maior que a data final."},
        {0, ""},
        {2, ""},
        {113, ""},
        {119, ""}};
    for (const auto &[numero, texto] : catalogo)
        EXPECT_EQ(TextoMensagem(numero), QString::fromUtf8(texto)) << numero;
}

TEST_F(MensagemTest, MemoNumeroECopia) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_EQ(janela.windowTitle(), "KORVA");
        EXPECT_EQ(
            Componente<QPlainTextEdit>(janela, "MmMensagem").toPlainText(),
            QString::fromUtf8("\nData inicial é maior que a data atual.\nConfira o período."));
        EXPECT_EQ(Componente<QLabel>(janela, "LblNumeroMensagem").text(), "116");
        QTest::mouseClick(&Componente<QToolButton>(janela, "SpdBtnCopiarMensagem"), Qt::LeftButton);
        EXPECT_TRUE(janela.isVisible());
        QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton);
    });
    EXPECT_EQ(ExibeMensagem(116, "\r\nConfira o período.", 48), IDOK);

    EXPECT_EQ(
        gravadora.textoAreaTransferencia(),
        QString::fromUtf8("\r\nData inicial é maior que a data atual.\r\nConfira o período."));
    EXPECT_EQ(teste::Informacoes(gravadora),
              QStringList{QString::fromUtf8("Mensagem copiada para área de transferência.")});
}

TEST_F(MensagemTest, NumeroForaDoCatalogoMostraSoOTexto) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_EQ(Componente<QPlainTextEdit>(janela, "MmMensagem").toPlainText(), "Erro ao abrir.");
    });
    ExibeMensagem(999, "Erro ao abrir.", 16);
}

// --- Help -----------------------------------------------------------------------------------

// KORVA_CLIENTE.INI beside the test program, removed afterwards.
class IniDoPrograma {
public:
    IniDoPrograma() : caminho(QCoreApplication::applicationDirPath() + "/KORVA_CLIENTE.INI") {
        QFile::remove(caminho);
    }
    ~IniDoPrograma() { QFile::remove(caminho); }
    const QString caminho;
};

TEST_F(MensagemTest, AjudaAbreAPaginaDaMensagem) {
    const IniDoPrograma ini;
    const auto clicaAjuda = [this] {
        gravadora.limpa();
        gravadora.aoMostrarModal([](QWidget &janela) {
            QTest::mouseClick(&Componente<QToolButton>(janela, "SpdBtnAjuda"), Qt::LeftButton);
            QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton);
        });
        ExibeMensagem(2, "Falha", 16);
        return gravadora.chamadas(Tipo::Shell);
    };

    // No file: the user is told, nothing is opened.
    EXPECT_TRUE(clicaAjuda().isEmpty());
    EXPECT_EQ(teste::Informacoes(gravadora),
              QStringList{"Não foi possível localizar o arquivo KORVA_CLIENTE.INI"});

    // A file without the key: the built-in base.
    ArquivoIni(CaminhoLocal(ini.caminho)).GravaTexto("CLIENTE", "APELIDO", "KORVA");
    auto abertos = clicaAjuda();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].texto, "https://ajuda.korva.com.br/mensagem/mensagem2.htm");

    // The base of the file.
    ArquivoIni(CaminhoLocal(ini.caminho))
        .GravaTexto("PARÂMETROS", "AJUDA", "http://intranet.local/ajuda");
    abertos = clicaAjuda();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].texto, "http://intranet.local/ajuda/mensagem2.htm");
    EXPECT_TRUE(gravadora.chamadas(Tipo::Mensagem).isEmpty());

    ArquivoIni(CaminhoLocal(ini.caminho))
        .GravaTexto("PARÂMETROS", "AJUDA", "HTTPS://Intranet.Local/ajuda");
    abertos = clicaAjuda();
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].texto, "HTTPS://Intranet.Local/ajuda/mensagem2.htm");

    // Only web addresses are opened: any other base gives the built-in page.
    for (const char *base : {"file:///etc/passwd#", "javascript:alert(1)//", "smb://servidor/ajuda",
                             "ftp://intranet.local/ajuda", "/usr/bin/programa", "http:sem-host",
                             "http://", "https://exemplo com/ajuda"}) {
        ArquivoIni(CaminhoLocal(ini.caminho)).GravaTexto("PARÂMETROS", "AJUDA", base);
        abertos = clicaAjuda();
        ASSERT_EQ(abertos.size(), 1) << base;
        EXPECT_EQ(abertos[0].texto, "https://ajuda.korva.com.br/mensagem/mensagem2.htm") << base;
    }
}

// --- Open-file-location link ----------------------------------------------------------------

TEST_F(MensagemTest, LinkAbreOLocalERespondeOk) {
    teste::PastaTemporaria unidadeC;
    qputenv("KORVA_UNIDADES", ("C=" + unidadeC.caminho()).toUtf8());
    gravadora.aoMostrarModal([](QWidget &janela) {
        auto &link = Componente<QLabel>(janela, "LblAbrirLocalArquivo");
        EXPECT_TRUE(link.isVisible());
        EXPECT_EQ(link.text(), "Abrir local do arquivo");
        EXPECT_FALSE(Componente<QCheckBox>(janela, "ChkBxConfirmacao").isVisible());

        QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&link, &entra);
        EXPECT_TRUE(link.font().underline());
        EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(0x00, 0x00, 0x80));
        QEvent sai(QEvent::Leave);
        QApplication::sendEvent(&link, &sai);
        EXPECT_FALSE(link.font().underline());
        EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(Qt::black));

        QTest::mouseClick(&link, Qt::LeftButton);
    });
    EXPECT_EQ(ExibeMensagem(10, "Arquivo gravado.", 64, QString(), "C:\\KORVA/LOG\\saida.txt"),
              IDOK);
    qunsetenv("KORVA_UNIDADES");
    const auto abertos = gravadora.chamadas(Tipo::Shell);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_EQ(abertos[0].texto, unidadeC.caminho() + "/KORVA/LOG/saida.txt");
}

TEST_F(MensagemTest, CaixaDeConfirmacaoTemPrecedenciaSobreOLink) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_TRUE(Componente<QCheckBox>(janela, "ChkBxConfirmacao").isVisible());
        EXPECT_FALSE(Componente<QLabel>(janela, "LblAbrirLocalArquivo").isVisible());
    });
    ExibeMensagem(10, "Texto", 1, "Estou ciente", "/tmp/saida.txt");
}

// --- SQL button -----------------------------------------------------------------------------

TEST_F(MensagemTest, BotaoSQLMostraOTextoEOCopia) {
    const QString sql = "SELECT * FROM UC_MODULOS\r\nWHERE ID = 3";
    gravadora.aoMostrarModal([](QWidget &janela) {
        QTest::mouseClick(&Componente<QToolButton>(janela, "SpdBtnSQL"), Qt::LeftButton);
        QTest::mouseClick(&Opcao(janela, 2), Qt::LeftButton);
    });
    gravadora.aoMostrarModal([&](QWidget &janelaSQL) {
        EXPECT_EQ(Componente<QPlainTextEdit>(janelaSQL, "MmSQL").toPlainText(),
                  "SELECT * FROM UC_MODULOS\nWHERE ID = 3");
        EXPECT_TRUE(Componente<QPlainTextEdit>(janelaSQL, "MmSQL").isReadOnly());
        QTest::mouseClick(&Componente<QPushButton>(janelaSQL, "BtnCopiar"), Qt::LeftButton);
        QTest::mouseClick(&Componente<QPushButton>(janelaSQL, "BtnFechar"), Qt::LeftButton);
        EXPECT_FALSE(janelaSQL.isVisible());
    });
    EXPECT_EQ(ExibeMensagem(0, "Falha na consulta.", 16, QString(), QString(), 0, {}, 0, true, sql),
              IDOK);
    EXPECT_EQ(gravadora.textoAreaTransferencia(), sql);
    EXPECT_EQ(gravadora.chamadas(Tipo::Modal).size(), 2);
}

TEST_F(MensagemTest, BotaoSQLSoComSQL) {
    gravadora.aoMostrarModal([](QWidget &janela) {
        EXPECT_FALSE(Componente<QToolButton>(janela, "SpdBtnSQL").isVisible());
    });
    ExibeMensagem(0, "Texto", 16);
}

// --- Cursor ---------------------------------------------------------------------------------

TEST_F(MensagemTest, CursorPadraoDuranteEDepoisOuRestaurado) {
    for (const bool mantem : {true, false}) {
        gravadora.setCursor(Cursor::Ampulheta);
        gravadora.aoMostrarModal(
            [this](QWidget &) { EXPECT_EQ(gravadora.cursor(), Cursor::Padrao); });
        ExibeMensagem(0, "Texto", 16, QString(), QString(), 0, {}, 0, mantem);
        EXPECT_EQ(gravadora.cursor(), mantem ? Cursor::Padrao : Cursor::Ampulheta);
    }
}

// --- The form and its creation --------------------------------------------------------------

TEST(FormularioMensagemTest, CriadoPeloNomeDaClasseComOsComponentesNoLugar) {
    std::unique_ptr<QWidget> janela(CriaFormulario("TFrmMensagem", nullptr));
    EXPECT_STREQ(janela->metaObject()->className(), "TFrmMensagem");
    EXPECT_EQ(janela->objectName(), "FrmMensagem");
    EXPECT_EQ(janela->size(), QSize(504, 156));
    EXPECT_TRUE(janela->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(janela->palette().color(QPalette::Window), QColor(0x13, 0x73, 0xA9));
    const std::pair<const char *, QRect> lugares[] = {{"Panel1", {5, 5, 494, 84}},
                                                      {"ImgMensagem", {5, 5, 32, 32}},
                                                      {"SpdBtnAjuda", {67, 2, 30, 32}},
                                                      {"LblNumeroMensagem", {5, 21, 55, 13}},
                                                      {"SpdBtnCopiarMensagem", {99, 5, 30, 30}},
                                                      {"SpdBtnEnviarEmail", {131, 6, 30, 30}},
                                                      {"PnlMensagemChkBx", {5, 93, 493, 22}},
                                                      {"ChkBxConfirmacao", {32, 2, 461, 17}},
                                                      {"LblAbrirLocalArquivo", {196, 3, 101, 13}},
                                                      {"BtnOpcao1", {168, 8, 109, 25}},
                                                      {"BtnOpcao2", {281, 8, 109, 25}},
                                                      {"BtnOpcao3", {394, 8, 109, 25}},
                                                      {"SpdBtnSQL", {2, 42, 21, 18}}};
    for (const auto &[nome, lugar] : lugares)
        EXPECT_EQ(Componente<QWidget>(*janela, nome).geometry(), lugar) << nome;
    EXPECT_EQ(Componente<QToolButton>(*janela, "SpdBtnAjuda").toolTip(), "Ir para página de ajuda");
    EXPECT_EQ(Componente<QToolButton>(*janela, "SpdBtnCopiarMensagem").toolTip(),
              "Copiar mensagem");
    EXPECT_TRUE(Componente<QWidget>(*janela, "SpdBtnEnviarEmail").isHidden());
    EXPECT_EQ(Componente<QLabel>(*janela, "Label1").text(), "Mensagem:");
    EXPECT_EQ(Componente<QPlainTextEdit>(*janela, "MmMensagem").font().family(), "Verdana");
}

TEST(FormularioMensagemTest, NomeDesconhecidoLevantaErro) {
    EXPECT_THROW(CriaFormulario("TFrmInexistente", nullptr), Erro);
}

// With the real application object the modal loop ends when a button answers.
TEST(MensagemModalRealTest, BotaoEncerraOLacoModal) {
    InstalaAplicacao(std::make_unique<AplicacaoQt>());
    QTimer clique;
    QObject::connect(&clique, &QTimer::timeout, [] {
        for (QWidget *janela : QApplication::topLevelWidgets())
            if (janela->isVisible() && janela->inherits("TFrmMensagem"))
                Opcao(*janela, 1).click();
    });
    clique.start(20);
    const int resposta = ExibeMensagem(1, "Texto", 4 + 32);
    InstalaGravadora();
    EXPECT_EQ(resposta, IDYES);
}

} // namespace
