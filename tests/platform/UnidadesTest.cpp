#include "platform/Unidades.h"

#include "tests/support/UnidadesDeTeste.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// Drives C and D of the shared fixture, given the way people type them: a lower-case letter,
// out of order, blanks around the items and a ";" at the end.
class UnidadesTest : public UnidadesDeTeste {
protected:
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        QDir().mkpath(raiz.arquivo("d/sub"));
        qputenv("KORVA_UNIDADES",
                QString(" d=%1 ; C=%2;").arg(raiz.arquivo("d"), raiz.arquivo("c")).toUtf8());
    }
    void TearDown() override {
        QDir::setCurrent(atual);
        UnidadesDeTeste::TearDown();
    }

    QString atual = QDir::currentPath();
};

} // namespace

TEST_F(UnidadesTest, TabelaEmOrdemDeLetra) {
    const QList<Unidade> tabela = TabelaUnidades();
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_EQ(tabela[0].letra, QChar('C'));
    EXPECT_EQ(tabela[0].pasta, raiz.arquivo("c"));
    EXPECT_EQ(tabela[1].letra, QChar('D'));
    EXPECT_TRUE(tabela[0].disponivel && tabela[1].disponivel);
}

// A malformed table is refused whole, naming the wrong item and the expected form.
TEST_F(UnidadesTest, TabelaMalFormadaEhRecusadaComAFormaEsperada) {
    const QString c = raiz.arquivo("c");
    const struct {
        QString tabela;
        QString item;
    } casos[] = {
        {"C", "\"C\""},
        {"=;", "\"=\""},
        {"C=relativo/pasta", "\"C=relativo/pasta\""},
        {"C=" + c + ";c=" + c, "\"c=" + c + "\""},
        {"X=", "\"X=\""},
        {"1=" + c, "\"1=" + c + "\""},
        {"CD=" + c, "\"CD=" + c + "\""},
        {"C=" + c + "=D", "\"C=" + c + "=D\""},
    };
    for (const auto &caso : casos) {
        qputenv("KORVA_UNIDADES", caso.tabela.toUtf8());
        try {
            TabelaUnidades();
            ADD_FAILURE() << caso.tabela.toStdString() << " aceita";
        } catch (const ErroUnidade &erro) {
            EXPECT_TRUE(erro.mensagem().contains(caso.item)) << erro.mensagem().toStdString();
            EXPECT_TRUE(erro.mensagem().contains("LETRA=/pasta/absoluta"));
        }
        EXPECT_THROW(NoHost(CaminhoWindows("C:\\KORVA")), ErroUnidade) << caso.tabela.toStdString();
    }
}

// A drive whose folder is missing stays in the table, marked unavailable, and is not the
// initial choice.
TEST_F(UnidadesTest, UnidadeSemPastaFicaIndisponivel) {
    qputenv("KORVA_UNIDADES",
            QString("B=%1;C=%2").arg(raiz.arquivo("nao-existe"), raiz.arquivo("c")).toUtf8());
    QDir::setCurrent(QDir::rootPath());
    const QList<Unidade> tabela = TabelaUnidades();
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_FALSE(tabela[0].disponivel);
    EXPECT_TRUE(tabela[1].disponivel);
    EXPECT_EQ(UnidadeInicial(), QChar('C'));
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
        {"C:\\KORVA\\.\\TEMP\\..\\LOG", raiz.arquivo("c") + "/KORVA/LOG"},
        {"C:\\KORVA\\..", raiz.arquivo("c")},
        {"C:KORVA", raiz.arquivo("c") + "/KORVA"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(NoHost(CaminhoWindows(QString::fromUtf8(c.windows))).texto(), c.host)
            << c.windows;
}

TEST_F(UnidadesTest, LetraSemMapeamentoLevantaErro) {
    EXPECT_THROW(NoHost(CaminhoWindows("X:\\KORVA")), ErroUnidade);
}

// A path that climbs above its drive's root, or holds NUL, names no host file.
TEST_F(UnidadesTest, CaminhoQueSaiDaRaizOuTemNuloEhRecusado) {
    for (const QString &caminho :
         {QString("C:\\..\\..\\etc\\x"), QString("C:\\KORVA\\..\\..\\d\\x"),
          QString("d:/../c/KORVA"), QString("C:.."), QString("C:\\KORVA\\TEMP\\..\\..\\..")}) {
        try {
            NoHost(CaminhoWindows(caminho));
            ADD_FAILURE() << caminho.toStdString() << " aceito";
        } catch (const ErroUnidade &erro) {
            EXPECT_TRUE(erro.mensagem().contains(caminho)) << erro.mensagem().toStdString();
        }
    }
    EXPECT_THROW(NoHost(CaminhoWindows(QString("C:\\KORVA\\b.txt") + QChar(0) + "x")), ErroUnidade);
    EXPECT_THROW(NoHost(CaminhoWindows(QString("/tmp/b.txt") + QChar(0) + "x")), ErroUnidade);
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

// The workstation's table file: one item a line, comments and blank lines passed over; a folder
// holding ";" (which a table in one line would read as two drives) or "=" is refused, and so is
// a file that someone else may write or that is no regular file. No file: no drives from it.
TEST_F(UnidadesTest, TabelaDaEstacaoNumArquivo) {
    const QString c = raiz.arquivo("c"), d = raiz.arquivo("d");
    const QString arquivo =
        raiz.grava("unidades", QString("# unidades\n\nd=%1\n C=%2 \n").arg(d, c).toUtf8());
    QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QList<Unidade> tabela = TabelaUnidadesDoArquivo(arquivo);
    ASSERT_EQ(tabela.size(), 2);
    EXPECT_EQ(tabela[0].letra, QChar('C'));
    EXPECT_EQ(tabela[0].pasta, c);
    EXPECT_EQ(tabela[1].pasta, d);
    EXPECT_TRUE(TabelaUnidadesDoArquivo(raiz.arquivo("nao-existe")).isEmpty());

    const struct {
        const char *caso;
        QByteArray conteudo;
        QFileDevice::Permissions modo;
        QString motivo;
    } casos[] = {
        {"pasta com ;", ("D=" + d + ";C=/etc\n").toUtf8(), QFileDevice::ReadOwner,
         "tem \";\" ou \"=\" no nome da pasta"},
        {"pasta com =", ("D=" + d + "=x\n").toUtf8(), QFileDevice::ReadOwner,
         "tem \";\" ou \"=\" no nome da pasta"},
        {"pasta relativa", "D=relativa\n", QFileDevice::ReadOwner, "indica uma pasta relativa"},
        {"outros podem gravar", ("D=" + d + "\n").toUtf8(),
         QFileDevice::ReadOwner | QFileDevice::ReadOther | QFileDevice::WriteOther,
         "outros usuários podem alterá-la"},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        const QString errado = raiz.grava(QString("errada-%1").arg(caso.caso), caso.conteudo);
        QFile::setPermissions(errado, caso.modo);
        try {
            TabelaUnidadesDoArquivo(errado);
            ADD_FAILURE() << "aceita";
        } catch (const ErroUnidade &erro) {
            EXPECT_TRUE(erro.mensagem().contains(caso.motivo)) << erro.mensagem().toStdString();
            EXPECT_TRUE(erro.mensagem().contains(errado)) << erro.mensagem().toStdString();
        }
    }
    EXPECT_THROW(TabelaUnidadesDoArquivo(raiz.arquivo("d")), ErroUnidade) << "uma pasta";
}
