// Statements kept prepared by the connection: a text run again must behave as if it were
// prepared anew (current rows, its own parameters, current metadata), across reconnects,
// failures and more texts than are kept.

#include "tests/database/ConexaoTeste.h"
#include "platform/dados/EDatabaseError.h"

#include <gtest/gtest.h>

namespace {

class ComandosPreparadosTest : public testing::Test {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }
    void SetUp() override { AbreConexaoTeste(conexao, *banco); }

    // A table of this test alone, made anew by the test's connection.
    void criaTabela(const QString &nome, const QString &colunas) {
        try {
            conexao.ExecuteDirect("DROP TABLE " + nome);
        } catch (const EDatabaseError &) {
            // it did not exist
        }
        conexao.ExecuteDirect("CREATE TABLE " + nome + " (" + colunas + ")");
    }

    // How many statements the server holds prepared for this connection.
    int preparadosNoServidor() {
        conexao.StartTransaction({1, 0});
        const int total = ValorUnico(conexao, "SELECT COUNT(*) FROM MON$STATEMENTS WHERE "
                                              "MON$ATTACHMENT_ID = CURRENT_CONNECTION")
                              .toInt();
        conexao.Commit({1, 0});
        return total;
    }

    static const BancoTeste *banco;
    TSQLConnection conexao;
};

const BancoTeste *ComandosPreparadosTest::banco = nullptr;

// The same text with other parameter values, NULL among them, and rows written between the
// runs by another connection: every run answers what a fresh statement would.
TEST_F(ComandosPreparadosTest, MesmoTextoVeLinhasEParametrosDeCadaExecucao) {
    criaTabela("CACHE_VALORES", "ID INTEGER, TEXTO VARCHAR(20)");
    TSQLConnection outra;
    AbreConexaoTeste(outra, *banco);
    const QString consulta = "SELECT COUNT(*) || ':' || COALESCE(MAX(TEXTO), '-') FROM "
                             "CACHE_VALORES WHERE ID = :ID OR (:NULO IS NULL AND ID IS NULL)";
    const struct {
        QVariant id;
        const char *insere; // written by the other connection before the run, or nothing
        const char *esperado;
    } casos[] = {
        {1, nullptr, "0:-"},
        {1, "INSERT INTO CACHE_VALORES VALUES (1, 'um')", "1:um"},
        {2, "INSERT INTO CACHE_VALORES VALUES (2, 'dois')", "1:dois"},
        {QVariant(), "INSERT INTO CACHE_VALORES VALUES (NULL, 'nulo')", "1:nulo"},
        {1, nullptr, "1:um"},
    };
    for (const auto &caso : casos) {
        if (caso.insere)
            outra.ExecuteDirect(caso.insere);
        TSQLDataSet conjunto;
        conjunto.SQLConnection = &conexao;
        conjunto.setCommandText(consulta);
        conjunto.Params.Add("ID").Value = caso.id;
        conjunto.Params.Add("NULO").Value = caso.id;
        conjunto.Open();
        EXPECT_EQ(conjunto.Fields(0).AsString(), caso.esperado) << caso.id.toString().toStdString();
        conjunto.Close();
    }
}

TEST_F(ComandosPreparadosTest, ComandoDepoisDeReconectarFunciona) {
    const QString consulta = "SELECT 'antes' FROM RDB$DATABASE";
    EXPECT_EQ(ValorUnico(conexao, consulta), "antes");
    for (int vez = 0; vez < 2; ++vez) {
        conexao.Close();
        conexao.Open();
        EXPECT_EQ(ValorUnico(conexao, consulta), "antes");
    }
}

// A table dropped and made again with other columns between two runs of the same text, by
// the same connection, through a direct statement or a prepared one: the drop is not held up
// by the kept statement, and the text then answers the new columns.
TEST_F(ComandosPreparadosTest, MudancaDaTabelaEntreDuasExecucoesDoMesmoTexto) {
    const QString consulta = "SELECT * FROM CACHE_MUDA";
    for (const bool direto : {true, false}) {
        SCOPED_TRACE(direto ? "direct statement" : "prepared statement");
        criaTabela("CACHE_MUDA", "A INTEGER");
        TSQLDataSet conjunto;
        conjunto.SQLConnection = &conexao;
        conjunto.setCommandText(consulta);
        conjunto.Open();
        EXPECT_EQ(conjunto.FieldCount(), 1);
        conjunto.Close();
        for (const char *ddl :
             {"DROP TABLE CACHE_MUDA", "CREATE TABLE CACHE_MUDA (A INTEGER, B VARCHAR(10))"}) {
            if (direto) {
                conexao.ExecuteDirect(ddl);
            } else {
                TSQLDataSet comando;
                comando.SQLConnection = &conexao;
                comando.setCommandText(ddl);
                comando.ExecSQL();
            }
        }
        conexao.ExecuteDirect("INSERT INTO CACHE_MUDA VALUES (7, 'sete')");
        conjunto.Open();
        ASSERT_EQ(conjunto.FieldCount(), 2) << (direto ? "direto" : "preparado");
        EXPECT_EQ(conjunto.FieldByName("B").AsString(), "sete");
        conjunto.Close();
    }
}

// A text whose preparation failed works once its table exists; a statement whose execution
// failed works with the next values.
TEST_F(ComandosPreparadosTest, FalhaNaoDeixaComandoGuardado) {
    const QString consulta = "SELECT COUNT(*) FROM CACHE_TARDIA";
    TSQLConnection outra;
    AbreConexaoTeste(outra, *banco);
    try {
        outra.ExecuteDirect("DROP TABLE CACHE_TARDIA");
    } catch (const EDatabaseError &) {
        // it did not exist
    }
    EXPECT_THROW(ValorUnico(conexao, consulta), EDatabaseError);
    outra.ExecuteDirect("CREATE TABLE CACHE_TARDIA (ID INTEGER NOT NULL PRIMARY KEY)");
    EXPECT_EQ(ValorUnico(conexao, consulta), "0");

    TSQLDataSet insere;
    insere.SQLConnection = &conexao;
    insere.setCommandText("INSERT INTO CACHE_TARDIA VALUES (:ID)");
    TParam &id = insere.Params.Add("ID");
    const struct {
        int valor;
        bool repetido; // the key is taken: the server refuses the row
    } casos[] = {{1, false}, {1, true}, {2, false}};
    for (const auto &caso : casos) {
        id.Value = caso.valor;
        if (caso.repetido)
            EXPECT_THROW(insere.ExecSQL(), EDatabaseError);
        else
            EXPECT_EQ(insere.ExecSQL(), 1) << caso.valor;
    }
    EXPECT_EQ(ValorUnico(conexao, consulta), "2");
}

// Far more distinct texts than are kept, each run twice: every answer right, and the server
// holds a bounded number of statements for the connection.
TEST_F(ComandosPreparadosTest, MuitosTextosDistintosFicamLimitados) {
    const int antes = preparadosNoServidor();
    for (int volta = 0; volta < 2; ++volta)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(ValorUnico(conexao, QString("SELECT %1 FROM RDB$DATABASE").arg(i)),
                      QString::number(i));
    const int depois = preparadosNoServidor();
    EXPECT_LE(depois - antes, 64 + 2) << antes << " -> " << depois;
    EXPECT_GE(depois - antes, 32) << "statements are not kept: " << antes << " -> " << depois;
}

} // namespace
