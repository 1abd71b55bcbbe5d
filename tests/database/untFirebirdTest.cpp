#include "installer/database/untFirebird.h"

#include "tests/database/BancoTeste.h"
#include "tests/database/MensagemCapturada.h"
#include "tests/support/UnidadesDeTeste.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TSQLConnection.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdlib>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace korva;

using namespace korva::instalador;

using korva::AplicacaoGravadora;
using Tipo = AplicacaoGravadora::Tipo;

namespace {

class FirebirdTest : public UnidadesDeTeste {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }
    void SetUp() override {
        UnidadesDeTeste::SetUp();
        gv_Database = "CARREGAR";
        CapturaMensagens(*app, mensagens);
    }
    void TearDown() override {
        TFirebird::LiberaConexoesSessao();
        gv_Database.clear();
        UnidadesDeTeste::TearDown();
    }

    // Writes an INI file (lines joined by CR LF) at a Windows path of drive D.
    void gravaIni(const QString &caminho, const QStringList &linhas) {
        raiz.grava("d/" + caminho, linhas.join("\r\n").toLatin1());
    }

    static const BancoTeste *banco;
    QList<MensagemCapturada> mensagens;
    TSQLConnection conexao;
};

const BancoTeste *FirebirdTest::banco = nullptr;

TEST_F(FirebirdTest, ConfiguracaoDoClienteAbreOBancoPorCaminhoWindows) {
    // Drive C is the database's folder: the path as the operator types it reaches the file.
    qputenv("KORVA_UNIDADES", ("C=" + banco->pasta() + ";D=" + host('D')).toUtf8());
    gravaIni("KORVA/FALCIRA/KORVA_CLIENTE.INI",
             {"[CLIENTE]", "SERVIDOR=localhost", "BANCO=C:\\KORVA.FDB"});
    gravaIni("KORVA/FALCIRA/dbxconnections.ini", {"[FALCIRA]", "Database=localhost:/outro.fdb"});
    ASSERT_TRUE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, "D:\\KORVA\\FALCIRA\\", true));
    EXPECT_TRUE(conexao.Connected());
    EXPECT_EQ(gv_Database, "localhost:C:\\KORVA.FDB");
    EXPECT_TRUE(mensagens.isEmpty());
    EXPECT_TRUE(TFirebird::DesconectaBanco(conexao));
    EXPECT_FALSE(conexao.Connected());
}

TEST_F(FirebirdTest, ArquivoDeConexoesPelaPalavraDaEdicao) {
    const struct {
        const char *pasta;
        const char *esperado;
    } casos[] = {
        {"KORVA/FALCIRA", "localhost:/falcira.fdb"},
        {"KORVA/UFQ_TONDERA", "localhost:/ufq.fdb"},
        {"KORVA/tondera", "localhost:/tondera.fdb"},
        {"KORVA/OUTRO", ""},
    };
    for (const auto &caso : casos) {
        gv_Database = "CARREGAR";
        gravaIni(QString(caso.pasta) + "/dbxconnections.ini",
                 {"[UFQ]", "Database=localhost:/ufq.fdb", "[FALCIRA]",
                  "Database=localhost:/falcira.fdb", "[TONDERA]",
                  "Database=localhost:/tondera.fdb"});
        QString pasta = QString("D:\\") + caso.pasta + "\\";
        pasta.replace('/', '\\');
        EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, pasta, false));
        EXPECT_EQ(conexao.Params.Values("Database"), caso.esperado) << caso.pasta;
    }
    EXPECT_TRUE(mensagens.isEmpty());
}

TEST_F(FirebirdTest, PropriedadesEAsDezessetelinhasDeParametros) {
    gv_Database = "localhost:/nao/existe.fdb";
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, QString(), false, QString(), false));
    EXPECT_EQ(conexao.ConnectionName, "KORVA");
    EXPECT_EQ(conexao.DriverName, "FIREBIRD");
    EXPECT_EQ(conexao.GetDriverFunc, "getSQLDriverINTERBASE");
    EXPECT_EQ(conexao.LibraryName, "dbxfb.dll");
    EXPECT_FALSE(conexao.LoginPrompt);
    EXPECT_TRUE(conexao.KeepConnection);
    EXPECT_EQ(conexao.VendorLib, "fbclient.dll");
    const QStringList esperadas{"DriverName=FIREBIRD",
                                "librarynameosx=libsqlfb.dylib",
                                "vendorlibwin64=fbclient.dll",
                                "vendorlibosx=/Library/Frameworks/Firebird.framework/Firebird",
                                "blobsize=-1",
                                "commitretain=False",
                                "Database=localhost:/nao/existe.fdb",
                                "localecode=0000",
                                "Password=ortlesamp",
                                "rolename=RoleName",
                                "sqldialect=3",
                                "isolationlevel=ReadCommitted",
                                "User_Name=SYSDBA",
                                "waitonlocks=True",
                                "trim char=False",
                                "ErrorResourceFile=",
                                "ServerCharSet="};
    EXPECT_EQ(conexao.Params.Linhas(), esperadas);
}

TEST_F(FirebirdTest, LocalizacaoGuardadaEPalavraEmMinusculas) {
    gv_Database = "carregar";
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, "D:\\NADA\\", false));
    EXPECT_EQ(conexao.Params.Values("Database"), "carregar");
    // A kept location: the second call reads no file, whatever folder it is given.
    gv_Database = banco->local();
    EXPECT_TRUE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, "D:\\NADA\\", false));
    EXPECT_TRUE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, "D:\\OUTRA\\", false));
    EXPECT_EQ(gv_Database, banco->local());
}

TEST_F(FirebirdTest, BancoDoUsuarioNaMesmaPasta) {
    const struct {
        const char *local;
        const char *usuario;
    } casos[] = {
        {"localhost:C:/KORVAGDB/TONDERA/TONDERA.FDB", "localhost:C:/KORVAGDB/TONDERA/USUARIO.FDB"},
        {"localhost:D:\\DADOS\\KORVA.FDB", "localhost:D:\\DADOS\\USUARIO.FDB"},
        {"localhost:KORVA", "localhost:USUARIO"},
    };
    for (const auto &caso : casos) {
        gv_Database = caso.local;
        TFirebird::CriaConexao(conexao, "ISO8859_1", true, QString(), false);
        EXPECT_EQ(gv_Database, caso.usuario);
        // Again without reloading: the user database stays the location.
        TFirebird::CriaConexao(conexao, "ISO8859_1", true, QString(), false);
        EXPECT_EQ(gv_Database, caso.usuario);
    }
}

TEST_F(FirebirdTest, FalhaDeConexaoNoDialogoDoisSemASenha) {
    const QByteArray senhaAnterior = qgetenv("KORVA_DB_SENHA");
    qputenv("KORVA_DB_SENHA", "senha-errada-123");
    gv_Database = banco->local();
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, QString(), true));
    qputenv("KORVA_DB_SENHA", senhaAnterior.isNull() ? QByteArray("ortlesamp") : senhaAnterior);
    if (senhaAnterior.isNull())
        qunsetenv("KORVA_DB_SENHA");
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].numero.contains('2'));
    const QString inicio =
        "Não foi possível criar uma conexão com o Firebird para o banco de dados "
        "em:\n" +
        banco->local() + "\nErro ocorrido:\n";
    EXPECT_TRUE(mensagens[0].texto.startsWith(inicio)) << mensagens[0].texto.toStdString();
    EXPECT_TRUE(mensagens[0].texto.contains("password")) << mensagens[0].texto.toStdString();
    EXPECT_FALSE(mensagens[0].texto.contains("senha-errada-123"));
    EXPECT_FALSE(conexao.Connected());

    // A file that does not exist, without notification: no dialog, false.
    gv_Database = "localhost:" + banco->pasta() + "/NAO_EXISTE.FDB";
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, QString(), false));
    EXPECT_EQ(mensagens.size(), 1);
}

TEST_F(FirebirdTest, SemArquivoDeConexaoAvisaEEncerraOPrograma) {
    EXPECT_FALSE(TFirebird::CriaConexao(conexao, "ISO8859_1", false, "D:\\VAZIA\\", true));
    const auto caixas = app->chamadas(Tipo::Mensagem);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_EQ(caixas[0].texto, "Arquivo de conexão não localizado.");
    EXPECT_EQ(caixas[0].titulo, "KORVA");
    EXPECT_EQ(caixas[0].estilo, korva::MB_OK | korva::MB_ICONERROR);
    EXPECT_EQ(app->chamadas(Tipo::Termino).size(), 1);
    EXPECT_TRUE(conexao.Params.Linhas().isEmpty());
}

TEST_F(FirebirdTest, ConexoesDeSessaoPorChaveFechadasAoFim) {
    gv_Database = banco->local();
    TSQLConnection &primeira = TFirebird::GetConnection(7);
    EXPECT_TRUE(primeira.Connected());
    EXPECT_EQ(primeira.Params.Values("ServerCharSet"), "");
    gv_Database = "localhost:/outro.fdb"; // not read again for a known key
    EXPECT_EQ(&TFirebird::GetConnection(7), &primeira);
    EXPECT_EQ(gv_ConexoesSessao.size(), 1);
    TFirebird::LiberaConexoesSessao();
    EXPECT_TRUE(gv_ConexoesSessao.isEmpty());
}

TEST_F(FirebirdTest, ServidorQueNaoRespondeDesisteNoTempoLimite) {
    // A port that accepts connections and never answers.
    const int escuta = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr *>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(listen(escuta, 4), 0);
    socklen_t tamanho = sizeof endereco;
    getsockname(escuta, reinterpret_cast<sockaddr *>(&endereco), &tamanho);
    const QString local = QString("localhost/%1:/mudo.fdb").arg(ntohs(endereco.sin_port));

    for (const int segundos : {1, 2}) {
        TSQLConnection mudo;
        mudo.TempoLimiteConexao = segundos;
        mudo.Params.Add("Database=" + local);
        try {
            mudo.Open();
            ADD_FAILURE() << "conectou";
        } catch (const EDatabaseError &erro) {
            // The user reads what happened; the client's own words stay in the detail.
            EXPECT_EQ(erro.mensagem(),
                      QString::fromUtf8("O servidor localhost não respondeu em %1.")
                          .arg(segundos == 1 ? "1 segundo" : "2 segundos"));
            EXPECT_FALSE(erro.codigosIsc().isEmpty());
            EXPECT_GT(erro.detalhe().size(), erro.mensagem().size());
        }
    }
    close(escuta);
}

// A program that used a session connection and ends normally exits cleanly: the connection
// is let go before the client library shuts down. The child runs this test again: it finds
// the parent's database in the environment.
TEST(ConexaoDeSessao, ProgramaQueUsouGetConnectionTerminaNormalmente) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char *variavel = "KORVA_TESTE_BANCO_SESSAO";
    if (!qEnvironmentVariableIsSet(variavel))
        qputenv(variavel, BancoTeste::DoPrograma().local().toUtf8());
    EXPECT_EXIT(
        {
            gv_Database = qEnvironmentVariable(variavel);
            if (TFirebird::GetConnection(1).Connected())
                std::exit(0);
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    qunsetenv(variavel);
}

// Programs that used a session connection end with status 0 every time, whether their
// application object is gone by then or they never had one: the connection is let go at exit
// without any message or pause. Run many times, as the fault it guards against came about
// once in thirty runs.
TEST(ConexaoDeSessao, ProgramasQueUsaramGetConnectionSempreTerminamBem) {
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("KORVA_TESTE_BANCO_SESSAO", BancoTeste::DoPrograma().local());
    for (int execucao = 0; execucao < 60; ++execucao) {
        const QStringList argumentos =
            execucao % 2 ? QStringList{"--com-aplicacao"} : QStringList();
        QProcess programa;
        programa.setProcessEnvironment(ambiente);
        programa.start(PROGRAMA_SESSAO, argumentos);
        ASSERT_TRUE(programa.waitForFinished(60000));
        const QString erros = QString::fromLocal8Bit(programa.readAllStandardError());
        ASSERT_EQ(programa.exitStatus(), QProcess::NormalExit)
            << "execução " << execucao << ": " << erros.toStdString();
        ASSERT_EQ(programa.exitCode(), 0) << "execução " << execucao << ": " << erros.toStdString();
    }
}

} // namespace
