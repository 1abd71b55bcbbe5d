// Which row the module page starts on, when an older version asks first, and how rows are marked.

#include "installer/modulo/EscolhaModulo.h"

#include <gtest/gtest.h>

using namespace korva::instalador;

namespace {

// The server may return the versions of a module in any order.
const QList<Modulo> kLista{{2, "Estoque", "ESTOQUE.EXE", "2.3.0.0"},
                           {1, "Painel", "PAINEL.EXE", "1.0.0.1"},
                           {2, "Estoque", "ESTOQUE.EXE", "2.4.0.0"},
                           {2, "Estoque", "ESTOQUE.EXE", "2.10.0.0"}};

} // namespace

TEST(EscolhaModulo, LinhaInicialEAInstaladaDoPrimeiroModuloSenaoASuaMaisRecente) {
    const struct {
        const char *caso;
        QHash<QString, QString> instaladas;
        int linha;
    } casos[] = {
        {"nada instalado", {}, 3},
        {"a instalada", {{"ESTOQUE.EXE", "2.4.0.0"}}, 2},
        {"a instalada é a primeira linha", {{"ESTOQUE.EXE", "2.3.0.0"}}, 0},
        {"instalada que o banco não tem", {{"ESTOQUE.EXE", "9.9"}}, 3},
        {"só outro módulo instalado", {{"PAINEL.EXE", "1.0.0.1"}}, 3},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(LinhaInicial(kLista, c.instaladas), c.linha);
    }
    EXPECT_EQ(LinhaInicial({}, {}), -1);
}

TEST(EscolhaModulo, VersaoMaisAntigaQueAInstaladaPerguntaEAMaisNovaENegrito) {
    const QHash<QString, QString> instaladas{{"ESTOQUE.EXE", "2.4.0.0"}};
    const struct {
        int linha;
        bool antiga, maisNova;
    } casos[] = {{0, true, false}, {1, false, false}, {2, false, false}, {3, false, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.linha);
        const Modulo &m = kLista[c.linha];
        EXPECT_EQ(VersaoSubstituidaPorAntiga(m, instaladas).has_value(), c.antiga);
        EXPECT_EQ(MarcaDaLinha(m, instaladas, std::nullopt).maisNova, c.maisNova);
    }
    EXPECT_EQ(PerguntaVersaoAntiga(kLista[0], "2.4.0.0"),
              "A versão instalada de Estoque é 2.4.0.0. Substituir pela versão 2.3.0.0, mais "
              "antiga?");
}

// The attention text depends only on the signature state. No signatures read, or a valid one,
// gives an empty text; absent or invalid gives a message, and the invalid one carries its reason.
TEST(EscolhaModulo, AssinaturaQueNaoEValidaPedeAtencao) {
    using korva::EstadoAssinatura;
    const struct {
        const char *caso;
        std::optional<korva::SituacaoAssinatura> assinatura;
        QString atencao;
    } casos[] = {
        {"assinaturas não lidas", std::nullopt, QString()},
        {"válida", korva::SituacaoAssinatura{EstadoAssinatura::Valida, "k1", {}}, QString()},
        {"ausente", korva::SituacaoAssinatura{EstadoAssinatura::Ausente, {}, {}},
         "Módulo sem assinatura"},
        {"inválida",
         korva::SituacaoAssinatura{EstadoAssinatura::Invalida, "k2", "chave não confiável"},
         "Assinatura inválida: chave não confiável"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const MarcaLinha marca =
            MarcaDaLinha(kLista[3], {{"ESTOQUE.EXE", "2.4.0.0"}}, c.assinatura);
        EXPECT_EQ(marca.atencao, c.atencao);
        EXPECT_TRUE(marca.maisNova) << "the signature does not change the version's mark";
    }
}
