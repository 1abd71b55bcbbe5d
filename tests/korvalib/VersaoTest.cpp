#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

namespace korva::teste {
namespace {

struct CasoVersao {
    const char *nova;
    const char *atual;
    bool maisNova;
};

void PrintTo(const CasoVersao &caso, std::ostream *saida) {
    *saida << '"' << caso.nova << "\" newer than \"" << caso.atual << '"';
}

class Versoes : public TesteKorvaLib, public ::testing::WithParamInterface<CasoVersao> {};

TEST_P(Versoes, ComparaComponentesComoNumeros) {
    const TextoMM nova{QByteArray(GetParam().nova)};
    const TextoMM atual{QByteArray(GetParam().atual)};
    EXPECT_EQ(k.ExisteAtualizacao(nova.get(), atual.get()), GetParam().maisNova ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Korva, Versoes,
    ::testing::Values(
        CasoVersao{"1.2.3.10", "1.2.3.9", true}, CasoVersao{"1.2.3.9", "1.2.3.10", false},
        CasoVersao{"1.10.0.0", "1.9.0.0", true}, CasoVersao{"1.123.0.0", "1.12.0.0", true},
        CasoVersao{"1.12.0.0", "1.123.0.0", false}, CasoVersao{"10.0.0.1", "9.0.0.1", true},
        CasoVersao{"9.0.0.1", "10.0.0.1", false}, CasoVersao{"1.2.3", "1.2.3.0", false},
        CasoVersao{"1.2.3.0", "1.2.3", false}, CasoVersao{"1.2.3.1", "1.2.3", true},
        CasoVersao{"2", "1.9.9.9", true}, CasoVersao{"1.02.03.5", "1.2.3.5", false},
        CasoVersao{"1.2.3.5", "1.02.03.5", false}, CasoVersao{"3.1.2.4", "3.1.2.4", false},
        CasoVersao{"1.0.0.99999999999999999999", "1.0.0.9999999999999999999", true}));

// Pairs of which at least one is not a version; `maisNova` is not used.
class VersaoInvalida : public TesteKorvaLib, public ::testing::WithParamInterface<CasoVersao> {};

TEST_P(VersaoInvalida, RespondeZeroEGuardaOErroDeConversao) {
    const TextoMM nova{QByteArray(GetParam().nova)};
    const TextoMM atual{QByteArray(GetParam().atual)};
    EXPECT_EQ(k.ExisteAtualizacao(nova.get(), atual.get()), 0);
    EXPECT_TRUE(ultimoErro().endsWith(QStringLiteral("não é um valor inteiro válido")))
        << ultimoErro().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Korva, VersaoInvalida,
                         ::testing::Values(CasoVersao{"1.2.3.7a", "1.2.3.7", false},
                                           CasoVersao{"1.2.3.4", "1.2.3.7a", false},
                                           CasoVersao{"2.x.0.0", "1.0.0.0", false},
                                           CasoVersao{"", "1.0.0.0", false},
                                           CasoVersao{"1..3.4", "1.2.3.4", false},
                                           CasoVersao{"1.2.3.4.5", "1.2.3.4", false},
                                           CasoVersao{"-1.0.0.0", "1.0.0.0", false},
                                           CasoVersao{"1.0.0.0", " 1.0.0.0", false},
                                           CasoVersao{"2.0.0.0", "", false}));

using Versao = TesteKorvaLib;

TEST_F(Versao, InvalidaNomeiaOComponenteNoUltimoErro) {
    const TextoMM nova{QByteArray("1.2.3.7a")};
    const TextoMM atual{QByteArray("1.2.3.7")};
    EXPECT_EQ(k.ExisteAtualizacao(nova.get(), atual.get()), 0);
    EXPECT_EQ(ultimoErro(), QStringLiteral("'7a' não é um valor inteiro válido"));
}

} // namespace
} // namespace korva::teste
