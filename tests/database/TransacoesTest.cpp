/*
 * Tests the splitting of scripts on their separator and
 * TTransacoesBancoDados::TDB_ExecutaScriptNoBanco against a test database with a CODIGOS table.
 * Each fixture test starts from an open connection and an empty table, runs a script and checks
 * the returned text, the filled result, gv_UltimoErro and the thrown EDatabaseError. Together they
 * hold that a script runs in one transaction, committed when all pieces succeed and rolled back on
 * any failure, with no transaction left open. The last test puts ProxyCortavel between client and
 * server to drop the link mid-script.
 */
#include "tests/database/ConexaoTeste.h"
#include "tests/database/ProxyCortavel.h"

#include "installer/database/untTransacoesBancoDados.h"

#include "platform/dados/EDatabaseError.h"

#include <gtest/gtest.h>

using namespace korva;

using namespace korva::instalador;

namespace {

// Scripts in the tests are built by joining pieces with this separator, and RetornaSeparadorScript
// must return it unchanged.
const QString S = " |#|@|*|";

// From the table: a script with no separator comes back whole even when blank, but once split,
// pieces of only blanks and line ends are dropped while the others keep their own spacing.
TEST(SeparaComandosScript, Casos) {
    const struct {
        QString script;
        QStringList comandos;
    } casos[] = {
        {"A", {"A"}},
        {"", {""}},
        {"   ", {"   "}},
        {"A" + S + "B", {"A", "B"}},
        {"A|#|@|*|B", {"A|#|@|*|B"}}, // without the blank it is no separator
        {"A" + S + "B" + S, {"A", "B"}},
        {"A" + S + "   " + S + "B", {"A", "B"}},
        {"A" + S + " \t\r\n" + S + " B ", {"A", " B "}},
        {S + S, {}},
        {" A " + S + "B\r\n", {" A ", "B\r\n"}},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(SeparaComandosScript(caso.script), caso.comandos) << caso.script.toStdString();
    EXPECT_EQ(RetornaSeparadorScript(), S);
}

class TransacoesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }
    void SetUp() override {
        // A fresh connection and an empty CODIGOS each time make codigos() reflect only the
        // current test.
        AbreConexaoTeste(conexao, *banco);
        conexao.ExecuteDirect("DELETE FROM CODIGOS");
    }
    // LIST over no rows is NULL, which the tests read back as "<NULL>".
    QString codigos() {
        return ValorUnico(conexao,
                          "SELECT LIST(NOME, ',') FROM (SELECT NOME FROM CODIGOS ORDER BY NOME)");
    }
    // The name is spliced into the SQL text unescaped, so a name holding the separator splits the
    // statement.
    static QString insere(const QString &nome) {
        return "INSERT INTO CODIGOS (NOME, VALOR) VALUES ('" + nome + "', 1)";
    }

    static const BancoTeste *banco;
    TSQLConnection conexao;
};

const BancoTeste *TransacoesTest::banco = nullptr;

TEST_F(TransacoesTest, ComandosEmOrdemNumaTransacaoConfirmada) {
    // A trailing separator in the second script leaves no empty piece to run.
    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere("A"), conexao, true), "OK");
    EXPECT_EQ(
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
            insere("B") + S + "UPDATE CODIGOS SET VALOR = 7 WHERE NOME = 'B'" + S, conexao, true),
        "OK");
    EXPECT_FALSE(conexao.InTransaction());
    EXPECT_EQ(codigos(), "A,B");
    EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'B'"), "7");
}

TEST_F(TransacoesTest, SegundoComandoFalhaTudoDesfeitoEErroSegue) {
    const QString falho = "INSERT INTO TABELA_INEXISTENTE VALUES (1)";
    QString resultado;
    try {
        // On failure this overload fills resultado with the failing piece and the message, then
        // lets the error go on.
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere("A") + S + falho + S + insere("C"),
                                                        conexao, true, resultado);
        FAIL() << "o erro não seguiu";
    } catch (const EDatabaseError &erro) {
        EXPECT_EQ(resultado, "Erro ao executar Script" + falho + "\r\n" + erro.mensagem());
        EXPECT_EQ(gv_UltimoErro, erro.mensagem());
        EXPECT_TRUE(erro.mensagem().contains("TABELA_INEXISTENTE"));
    }
    EXPECT_FALSE(conexao.InTransaction());
    // Even A, inserted before the failing piece, is gone.
    EXPECT_EQ(codigos(), "<NULL>");

    // A script of separators only: nothing runs, the last error is repeated, no error travels.
    const QString anterior = gv_UltimoErro;
    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(S + "  " + S, conexao, true),
              "Erro ao executar Script no banco de dados.\r\n" + anterior);
    EXPECT_FALSE(conexao.InTransaction());
}

TEST_F(TransacoesTest, ValorComSeparadorDivideOComandoENadaEGravado) {
    // The split leaves two pieces, one ending in ('X and one starting with Y', neither valid SQL,
    // so the first fails.
    const QString comando = insere("X" + S + "Y");
    EXPECT_THROW(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(comando, conexao, true),
                 EDatabaseError);
    EXPECT_EQ(codigos(), "<NULL>");
}

TEST_F(TransacoesTest, ComandosDeDataSetNaMesmaTransacao) {
    TSQLDataSet bom, ruim;
    bom.setCommandText("UPDATE CODIGOS SET VALOR = :VALOR WHERE NOME = 'A'");
    bom.Params.Add("VALOR", TFieldType::ftInteger).Value = 42;
    ruim.setCommandText("UPDATE CODIGOS SET VALOR = 'não é número'");

    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere("A"), conexao, {}, true),
              "OK");
    // The data set's update runs after the script in the same call, which is how A gets 42.
    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere("B"), conexao, {&bom}, true),
              "OK");
    EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'A'"), "42");

    // A failed command ends the run with its message; the script and the commands before it
    // are rolled back, and no error travels on.
    bom.Params.ParamByName("VALOR").Value = 7;
    // bom runs before ruim here, yet its 7 is undone with the rest, so A keeps 42.
    const QString resultado = TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
        insere("C"), conexao, {&bom, &ruim, &bom}, true);
    EXPECT_TRUE(
        resultado.startsWith("Erro ao processar SQLDataSet: " + ruim.CommandText() + "\r\n"))
        << resultado.toStdString();
    EXPECT_GT(resultado.size(),
              ("Erro ao processar SQLDataSet: " + ruim.CommandText() + "\r\n").size());
    EXPECT_FALSE(conexao.InTransaction());
    EXPECT_EQ(codigos(), "A,B");
    EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'A'"), "42");
}

// A script may not end the transaction it runs in: the statement is refused before it runs,
// the error travels on, and nothing of the script stays.
TEST_F(TransacoesTest, ScriptComControleDeTransacaoERecusadoSemNadaGravado) {
    // Lowercase, RETAIN forms, comments before the keyword and SET TRANSACTION are all refused.
    for (const char *controle :
         {"COMMIT", "ROLLBACK", "commit work", "COMMIT RETAIN", "ROLLBACK RETAIN",
          "-- fim\n/* de verdade */ Commit", "SET TRANSACTION READ WRITE"}) {
        QString resultado;
        try {
            TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                insere("A") + S + controle + S + insere("B"), conexao, true, resultado);
            ADD_FAILURE() << "aceitou " << controle;
        } catch (const EDatabaseError &erro) {
            EXPECT_TRUE(erro.mensagem().contains("COMMIT, ROLLBACK"))
                << erro.mensagem().toStdString();
            EXPECT_EQ(resultado,
                      "Erro ao executar Script" + QString(controle) + "\r\n" + erro.mensagem());
        }
        EXPECT_FALSE(conexao.InTransaction());
        EXPECT_EQ(codigos(), "<NULL>") << controle;
    }
    // A rollback to a savepoint stays inside the transaction: it is the script's to use.
    EXPECT_EQ(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(insere("C") + S + "SAVEPOINT P1" + S +
                                                                  insere("D") + S +
                                                                  "ROLLBACK WORK TO SAVEPOINT P1",
                                                              conexao, true),
              "OK");
    // D is undone by the savepoint rollback while C, inserted before the savepoint, is committed.
    EXPECT_EQ(codigos(), "C");
}

// A piece that comes again runs each time, in the script's transaction: its third run leaves
// 10^9, its fourth overflows the column and undoes the whole script.
TEST_F(TransacoesTest, PecaRepetidaRodaACadaVezNaMesmaTransacao) {
    const QString multiplica = "UPDATE CODIGOS SET VALOR = VALOR * 1000 WHERE NOME = 'A'";
    // VALOR starts at 1: three runs give 1000, 10^6, 10^9; a fourth would give 10^12.
    for (const int vezes : {3, 4}) {
        QString script = insere("A");
        for (int i = 0; i < vezes; ++i)
            script += S + multiplica;
        QString resultado;
        try {
            TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(script, conexao, true, resultado);
            // Success is allowed only for three runs; four must reach the catch.
            EXPECT_EQ(vezes, 3) << resultado.toStdString();
            EXPECT_EQ(resultado, "OK");
            EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'A'"),
                      "1000000000");
        } catch (const EDatabaseError &erro) {
            EXPECT_EQ(vezes, 4) << erro.mensagem().toStdString();
            EXPECT_EQ(resultado, "Erro ao executar Script" + multiplica + "\r\n" + erro.mensagem());
            EXPECT_EQ(codigos(), "<NULL>");
        }
        EXPECT_FALSE(conexao.InTransaction());
        // SetUp runs once for both loop cases, so the table is emptied by hand between them.
        conexao.ExecuteDirect("DELETE FROM CODIGOS");
    }
}

TEST_F(TransacoesTest, ServidorQueSomeNoMeioDoScript) {
    // The distant connection goes through the relay's own port, so cutting the relay drops it.
    ProxyCortavel rele(3050);
    TSQLConnection distante;
    distante.Params.Add(
        QString("Database=localhost/%1:%2").arg(rele.porta()).arg(banco->arquivo()));
    distante.Open();
    QStringList comandos;
    // Three thousand inserts make the script's traffic long enough to pass the armed limit before
    // it ends.
    for (int i = 0; i < 3000; ++i)
        comandos << insere(QString("L%1").arg(i));
    // Armed after Open, so the connection's opening traffic is not counted toward the 40000 bytes.
    rele.arma(40000);
    QString resultado;
    EXPECT_THROW(TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
                     comandos.join(RetornaSeparadorScript()), distante, true, resultado),
                 EDatabaseError);
    EXPECT_TRUE(rele.cortou());
    EXPECT_TRUE(resultado.startsWith("Erro ao executar ScriptINSERT INTO CODIGOS"))
        << resultado.toStdString();
    EXPECT_FALSE(gv_UltimoErro.isEmpty());
    EXPECT_FALSE(distante.InTransaction());
    try {
        distante.Close();
    } catch (const EDatabaseError &) {
        // the link is gone: detaching may fail, and says so
    }
    // Checked through the fixture's own connection, since the distant one is lost: none of the
    // inserts stay.
    EXPECT_EQ(codigos(), "<NULL>");
}

} // namespace
