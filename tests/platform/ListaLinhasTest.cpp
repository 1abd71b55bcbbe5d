#include "platform/ListaLinhas.h"

#include "tests/support/PastaTemporaria.h"

#include "platform/Erro.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ListaLinhas, CarregaComQualquerFimDeLinhaESalvaComCrLf) {
    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.grava("a.txt", "um\r\ndois\rtr\xEAs\n\nfim");
    const QList<QByteArray> linhas = CarregaLinhas(CaminhoLocal(arquivo));
    EXPECT_EQ(linhas, (QList<QByteArray>{"um", "dois", "tr\xEAs", "", "fim"}));
    SalvaLinhas(CaminhoLocal(arquivo), linhas);
    EXPECT_EQ(pasta.le("a.txt"), QByteArray("um\r\ndois\r\ntr\xEAs\r\n\r\nfim\r\n"));
}

TEST(ListaLinhas, ArquivoVazioNaoTemLinhas) {
    teste::PastaTemporaria pasta;
    EXPECT_TRUE(CarregaLinhas(CaminhoLocal(pasta.grava("vazio.txt", ""))).isEmpty());
}

TEST(ListaLinhas, FalhasLevantamErroSemEstragarOArquivo) {
    teste::PastaTemporaria pasta;
    EXPECT_THROW(CarregaLinhas(CaminhoLocal(pasta.arquivo("nao-existe.txt"))), Erro);
    EXPECT_THROW(SalvaLinhas(CaminhoLocal(pasta.arquivo("sem/pasta.txt")), {"x"}), Erro);
}
