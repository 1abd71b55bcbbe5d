#include "Unidades.h"

#include "PastaTemporaria.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace korva;

namespace {

class UnidadesTest : public ::testing::Test {
protected:
    void SetUp() override {
        anterior = qgetenv("KORVA_UNIDADES");
        QDir().mkpath(pasta.arquivo("c"));
        QDir().mkpath(pasta.arquivo("d/sub"));
        qputenv("KORVA_UNIDADES",
                QString("d=%1;C=%2;X=").arg(pasta.arquivo("d"), pasta.arquivo("c")).toUtf8());
    }
    void TearDown() override {
        qputenv("KORVA_UNIDADES", anterior);
        QDir::setCurrent(atual);
    }

    teste::PastaTemporaria pasta;
    QByteArray anterior;
    QString atual = QDir::currentPath();
};

} // namespace

TEST_F(UnidadesTest, TabelaEmOrdemDeLetraSemItensInvalidos) {
    const QList<Unidade> tabela = TabelaUnidades();
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_EQ(tabela[0].letra, QChar('C'));
    EXPECT_EQ(tabela[0].pasta, pasta.arquivo("c"));
    EXPECT_EQ(tabela[1].letra, QChar('D'));
}

TEST_F(UnidadesTest, CaminhoWindowsViraCaminhoDoHost) {
    struct Caso {
        const char *windows;
        QString host;
    } casos[] = {
        {"C:\\KORVA\\TONDERA", pasta.arquivo("c") + "/KORVA/TONDERA"},
        {"d:/KORVA/JOQ/", pasta.arquivo("d") + "/KORVA/JOQ/"},
        {"D:\\KORVA/FALCIRA\\antigo.zip", pasta.arquivo("d") + "/KORVA/FALCIRA/antigo.zip"},
        {"C:", pasta.arquivo("c")},
        {"C:\\", pasta.arquivo("c")},
        {"/usr/bin/programa", "/usr/bin/programa"},
        {"relativo\\a", "relativo/a"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CaminhoHost(QString::fromUtf8(c.windows)), c.host) << c.windows;
}

TEST_F(UnidadesTest, LetraSemMapeamentoLevantaErro) {
    EXPECT_THROW(CaminhoHost("X:\\KORVA"), ErroUnidade);
}

TEST_F(UnidadesTest, UnidadeInicialEhADaPastaAtual) {
    EXPECT_EQ(UnidadeInicial(), QChar('C'));
    QDir::setCurrent(pasta.arquivo("d/sub"));
    EXPECT_EQ(UnidadeInicial(), QChar('D'));
}

TEST_F(UnidadesTest, SemTabelaAUnidadeCFicaNaPastaDoUsuario) {
    const QByteArray dados = qgetenv("XDG_DATA_HOME");
    qunsetenv("KORVA_UNIDADES");
    qputenv("XDG_DATA_HOME", pasta.arquivo("dados").toUtf8());
    const QList<Unidade> tabela = TabelaUnidades();
    qputenv("XDG_DATA_HOME", dados);
    ASSERT_EQ(tabela.size(), 1);
    EXPECT_EQ(tabela[0].pasta, pasta.arquivo("dados") + "/korva/drive_c");
    EXPECT_TRUE(QDir(tabela[0].pasta).exists());
}
