#include "tests/korvalib/ArquivoPE.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

#include "platform/Cp1252.h"

namespace korva::teste {
namespace {

struct CasoBuild {
    const char *nome;
    const char *arquivo; // a name in the test folder; "@" stands for the built KorvaLib
    const char *modo;
    const char *versao;
};

void PrintTo(const CasoBuild &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class InformacaoBuild : public TesteKorvaLib, public ::testing::WithParamInterface<CasoBuild> {
protected:
    InformacaoBuild() {
        pasta.grava("versao.dll", MontaPE(NumerosVersao{5, 1, 2600, 1}));
        pasta.grava("sem_versao.dll", MontaPE(std::nullopt));
        pasta.grava("texto.txt", "não é um executável");
    }
};

TEST_P(InformacaoBuild, TextoDaVersaoDoArquivo) {
    const CasoBuild &c = GetParam();
    const QString caminho =
        qstrcmp(c.arquivo, "@") == 0 ? QString(CaminhoKorvaLib()) : pasta.arquivo(c.arquivo);
    const TextoMM nome(ParaCp1252(caminho));
    const TextoMM modo{QByteArray(c.modo)};
    TextoMM resultado(QByteArray("valor antigo"));

    k.GetBuildInfo(nome.get(), modo.get(), resultado.endereco());

    EXPECT_EQ(resultado.bytes(), QByteArray(c.versao));
}

INSTANTIATE_TEST_SUITE_P(
    Korva, InformacaoBuild,
    ::testing::Values(CasoBuild{"pe_normal", "versao.dll", "", "5.1.2600"},
                      CasoBuild{"pe_build_minusculo", "versao.dll", "build", "5.1.2600.1"},
                      CasoBuild{"pe_build_misto", "versao.dll", "BuIlD", "5.1.2600.1"},
                      CasoBuild{"pe_outro_modo", "versao.dll", "BUILDS", "5.1.2600"},
                      CasoBuild{"pe_sem_versao", "sem_versao.dll", "", "0.0.0"},
                      CasoBuild{"pe_sem_versao_build", "sem_versao.dll", "BUILD", "0.0.0.0"},
                      CasoBuild{"texto", "texto.txt", "BUILD", "0.0.0.0"},
                      CasoBuild{"ausente", "falta.dll", "", "0.0.0"},
                      CasoBuild{"ausente_build", "falta.dll", "build", "0.0.0.0"},
                      CasoBuild{"korvalib", "@", "", "3.1.2"},
                      CasoBuild{"korvalib_build", "@", "BUILD", "3.1.2.4"}),
    [](const auto &info) { return std::string(info.param.nome); });

// The system would read the name only up to the NUL byte, another file: this one has no version.
TEST_F(InformacaoBuild, NomeComNulNaoTemVersao) {
    const TextoMM nome(ParaCp1252(pasta.arquivo("versao.dll")) + QByteArray("\0x", 2));
    const TextoMM modo{QByteArray("BUILD")};
    EXPECT_EQ(Resultado(k.GetBuildInfo, nome.get(), modo.get()), QByteArray("0.0.0.0"));
    EXPECT_EQ(ultimoErro(), QString());
}

} // namespace
} // namespace korva::teste
