#include "platform/Erro.h"
#include "platform/ListaLinhas.h"

#include "tests/support/PastaTemporaria.h"

#include <gtest/gtest.h>

using namespace korva;

TEST(ListaLinhas, CarregaComQualquerFimDeLinhaESalvaComCrLf) {
    teste::PastaTemporaria pasta;
    const QString arquivo = pasta.grava("a.txt", "um\r\ndois\rtr\xEAs\n\nfim");
    const QList<QByteArray> linhas = CarregaLinhas(arquivo);
    EXPECT_EQ(linhas, (QList<QByteArray>{"um", "dois", "tr\xEAs", "", "fim"}));
    SalvaLinhas(arquivo, linhas);
    EXPECT_EQ(pasta.le("a.txt"), QByteArray("um\r\ndois\r\ntr\xEAs\r\n\r\nfim\r\n"));
}

TEST(ListaLinhas, ArquivoVazioNaoTemLinhas) {
    teste::PastaTemporaria pasta;
    EXPECT_TRUE(CarregaLinhas(pasta.grava("vazio.txt", "")).isEmpty());
}

TEST(ListaLinhas, FalhasLevantamErroSemEstragarOArquivo) {
    teste::PastaTemporaria pasta;
    EXPECT_THROW(CarregaLinhas(pasta.arquivo("nao-existe.txt")), Erro);
    EXPECT_THROW(SalvaLinhas(pasta.arquivo("sem/pasta.txt"), {"x"}), Erro);
}
