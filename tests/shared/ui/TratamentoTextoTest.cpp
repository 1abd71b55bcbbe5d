#include "tests/shared/ui/Informacoes.h"

#include "shared/ui/AplicacaoGravadora.h"
#include "shared/ui/CaixaTexto.h"
#include "shared/ui/untLib_ZK_TratamentoTexto.h"

#include <gtest/gtest.h>

using namespace korva;

namespace {

struct CasoCapitulacao {
    const char *entrada;
    const char *esperado;
};

void PrintTo(const CasoCapitulacao &caso, std::ostream *saida) {
    *saida << caso.entrada;
}

class CapitulaTextoTest : public testing::TestWithParam<CasoCapitulacao> {};

TEST_P(CapitulaTextoTest, CapitalizaComoNome) {
    const CasoCapitulacao caso = GetParam();
    EXPECT_EQ(CapitulaTexto(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.esperado))
        << caso.entrada;
}

INSTANTIATE_TEST_SUITE_P(
    Exemplos, CapitulaTextoTest,
    testing::Values(
        // The routine's own examples.
        CasoCapitulacao{"JOÃO DA SILVA", "João da Silva"}, CasoCapitulacao{"pedro ii", "Pedro II"},
        CasoCapitulacao{"rua br 101", "Rua BR 101"},
        CasoCapitulacao{"maria e josé dos santos", "Maria e José dos Santos"},
        CasoCapitulacao{"", ""},
        // The first letter uses the plain ASCII rule, the others the Portuguese one.
        CasoCapitulacao{"ágata", "ágata"}, CasoCapitulacao{"ÁGUA FRIA", "água Fria"},
        CasoCapitulacao{"ana ágata", "Ana Ágata"}, CasoCapitulacao{"ÉDEN ÇÃO", "éden Ção"},
        // Blanks: one pass, so three become two.
        CasoCapitulacao{"joão  silva", "João Silva"},
        CasoCapitulacao{"joão   silva", "João  Silva"},
        // Highway prefix, at the start and inside.
        CasoCapitulacao{"br 116", "BR 116"},
        CasoCapitulacao{"rodovia br 116 km 3", "Rodovia BR 116 Km 3"},
        CasoCapitulacao{"br-116", "Br-116"},
        // State codes after a hyphen or a slash, wherever they stand.
        CasoCapitulacao{"são paulo-sp", "São Paulo-SP"},
        CasoCapitulacao{"curitiba/pr", "Curitiba/PR"}, CasoCapitulacao{"jean-paul", "Jean-PAul"},
        CasoCapitulacao{"ana-luiza", "Ana-luiza"}, CasoCapitulacao{"ana-maria", "Ana-MAria"},
        // Roman numerals, inside and at the end.
        CasoCapitulacao{"louis xiv", "Louis XIV"},
        CasoCapitulacao{"rua xv de novembro", "Rua XV de Novembro"},
        CasoCapitulacao{"joão dos santos iii", "João dos Santos III"},
        CasoCapitulacao{"pedro i", "Pedro I"},
        CasoCapitulacao{"luís ix de frança", "Luís IX de França"},
        CasoCapitulacao{"vila xavier", "Vila Xavier"},
        // Particles need a blank before them.
        CasoCapitulacao{"josé e maria", "José e Maria"}, CasoCapitulacao{"e maria", "E Maria"},
        CasoCapitulacao{"maria das dores do carmo", "Maria das Dores do Carmo"},
        CasoCapitulacao{"de souza", "De Souza"},
        // Apostrophes.
        CasoCapitulacao{"d'avila", "D'Avila"},
        CasoCapitulacao{"JOSÉ D'OLIVEIRA", "José D'Oliveira"}));

TEST(LetraPermitidaTest, LetrasDoPortuguesEHifen) {
    for (const char *letra : {"A", "z", "á", "Ç", "ñ", "Ü", "-"})
        EXPECT_TRUE(LetraPermitida(QString::fromUtf8(letra))) << letra;
    for (const char *outro : {"", " ", "'", "1", ".", "ß", "@"})
        EXPECT_FALSE(LetraPermitida(QString::fromUtf8(outro))) << outro;
}

class ValidaSomenteLetrasTest : public testing::Test {
protected:
    AplicacaoGravadora &gravadora = InstalaGravadora();
};

TEST_F(ValidaSomenteLetrasTest, AceitaLetrasBrancosApostrofoEHifen) {
    EXPECT_TRUE(ValidaSomenteLetras(QString::fromUtf8("D'Ávila-Neto"), true, "nome"));
    EXPECT_TRUE(ValidaSomenteLetras(QString::fromUtf8("joão da silva"), true, "nome"));
    EXPECT_TRUE(ValidaSomenteLetras(QString(), true, "nome"));
    EXPECT_TRUE(gravadora.chamadas().isEmpty());
}

TEST_F(ValidaSomenteLetrasTest, RecusaEAvisaComOTextoInteiro) {
    EXPECT_FALSE(ValidaSomenteLetras("Ana2", true, "nome"));
    EXPECT_EQ(teste::Informacoes(gravadora),
              QStringList{QString::fromUtf8("O nome contém caracteres não permitidos:\r\nAna2")});
}

TEST_F(ValidaSomenteLetrasTest, SemMensagemQuandoNaoPedida) {
    EXPECT_FALSE(ValidaSomenteLetras("Rua 7", false, "nome"));
    EXPECT_TRUE(gravadora.chamadas().isEmpty());
}

TEST(RemoveNaoPermitidosTest, MantemLetrasBrancosEApostrofos) {
    EXPECT_EQ(RemoveNaoPermitidos(QString::fromUtf8("R. João 23")), QString::fromUtf8("R João "));
    EXPECT_EQ(RemoveNaoPermitidos(QString::fromUtf8("D'Ávila-Neto!")),
              QString::fromUtf8("D'Ávila-Neto"));
    EXPECT_EQ(RemoveNaoPermitidos("123"), QString());
}

TEST(CaixaTextoTest, LetrasDoWindows1252EmQualquerLocale) {
    EXPECT_EQ(Maiusculas(QString::fromUtf8("ação õ ü ÿ œ")), QString::fromUtf8("AÇÃO Õ Ü Ÿ Œ"));
    EXPECT_EQ(Minusculas(QString::fromUtf8("AÇÃO Õ Ü Ÿ Š")), QString::fromUtf8("ação õ ü ÿ š"));
    // No length change and nothing mapped outside Windows-1252.
    EXPECT_EQ(Maiusculas(QString::fromUtf8("ß µ")), QString::fromUtf8("ß µ"));
}

} // namespace
