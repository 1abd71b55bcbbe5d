#include "Unidades.h"

#include "UnidadesDeTeste.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// Drives C and D of the shared fixture, given the way people type them: a lower-case letter,
// out of order, and an item without a folder that the table leaves out.
class UnidadesTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        QDir().mkpath(raiz.arquivo("d/sub"));
        qputenv("KORVA_UNIDADES",
                QString("d=%1;C=%2;X=").arg(raiz.arquivo("d"), raiz.arquivo("c")).toUtf8());
    }
    void TearDown() override {
        QDir::setCurrent(atual);
        UnidadesDeTeste::TearDown();
    }

    QString atual = QDir::currentPath();
};

} // namespace

TEST_F(UnidadesTest, TabelaEmOrdemDeLetraSemItensInvalidos) {
    const QList<Unidade> tabela = TabelaUnidades();
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_EQ(tabela[0].letra, QChar('C'));
    EXPECT_EQ(tabela[0].pasta, raiz.arquivo("c"));
    EXPECT_EQ(tabela[1].letra, QChar('D'));
}

TEST_F(UnidadesTest, CaminhoWindowsViraCaminhoDoHost) {
    struct Caso {
        const char *windows;
        QString host;
    } casos[] = {
        {"C:\\KORVA\\TONDERA", raiz.arquivo("c") + "/KORVA/TONDERA"},
        {"d:/KORVA/JOQ/", raiz.arquivo("d") + "/KORVA/JOQ/"},
        {"D:\\KORVA/FALCIRA\\antigo.zip", raiz.arquivo("d") + "/KORVA/FALCIRA/antigo.zip"},
        {"C:", raiz.arquivo("c")},
        {"C:\\", raiz.arquivo("c")},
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
    QDir::setCurrent(raiz.arquivo("d/sub"));
    EXPECT_EQ(UnidadeInicial(), QChar('D'));
}

TEST_F(UnidadesTest, SemTabelaAUnidadeCFicaNaPastaDoUsuario) {
    const QByteArray dados = qgetenv("XDG_DATA_HOME");
    qunsetenv("KORVA_UNIDADES");
    qputenv("XDG_DATA_HOME", raiz.arquivo("dados").toUtf8());
    const QList<Unidade> tabela = TabelaUnidades();
    qputenv("XDG_DATA_HOME", dados);
    ASSERT_EQ(tabela.size(), 1);
    EXPECT_EQ(tabela[0].pasta, raiz.arquivo("dados") + "/korva/drive_c");
    EXPECT_TRUE(QDir(tabela[0].pasta).exists());
}
