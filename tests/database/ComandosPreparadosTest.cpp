// A text run again on a connection behaves as if it were prepared anew: current rows, its own
// parameters, the metadata as another client or the connection itself left it, across
// reconnects and failures; and no idle connection holds a table against another client.

#include "tests/database/ConexaoTeste.h"

#include "platform/dados/EDatabaseError.h"

#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// The program idles a moment: its event loop runs, and the connections' timers fire.
void Ocioso() {
    QEventLoop laco;
    QTimer::singleShot(50, &laco, &QEventLoop::quit);
    laco.exec();
}

// What a text does on a connection: the rows of a query ("A=1,B=2;..."), the rows a command
// changed, or the server's refusal.
QString Resultado(TSQLConnection &conexao, const QString &texto) {
    TSQLDataSet conjunto;
    conjunto.SQLConnection = &conexao;
    conjunto.setCommandText(texto);
    try {
        if (!texto.startsWith("SELECT") && !texto.startsWith("EXECUTE PROCEDURE"))
            return QString("%1 linha(s)").arg(conjunto.ExecSQL());
        QStringList linhas;
        for (conjunto.Open(); !conjunto.Eof(); conjunto.Next()) {
            QStringList campos;
            for (int i = 0; i < conjunto.FieldCount(); ++i)
                campos << conjunto.Fields(i).FieldName() + '=' + conjunto.Fields(i).AsString();
            linhas << campos.join(',');
        }
        conjunto.Close();
        return linhas.join(';');
    } catch (const EDatabaseError &erro) {
        return "recusado: " + erro.mensagem();
    }
}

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

// Many distinct texts, each run twice: every answer right, and the server holds no statement
// of them once they ran.
TEST_F(ComandosPreparadosTest, ComandosNaoFicamPreparadosNoServidor) {
    const int antes = preparadosNoServidor();
    for (int volta = 0; volta < 2; ++volta)
        for (int i = 0; i < 300; ++i)
            ASSERT_EQ(ValorUnico(conexao, QString("SELECT %1 FROM RDB$DATABASE").arg(i)),
                      QString::number(i));
    const int depois = preparadosNoServidor();
    EXPECT_LE(depois - antes, 1) << antes << " -> " << depois;
}

// Another client (or the connection itself, through EXECUTE STATEMENT) changes the metadata
// between two runs of the same text: the second run stores and answers what a new connection
// does, rules added by the change included. (New outputs of a procedure are the server's own
// exception: an attachment that used the procedure keeps its former outputs until it attaches
// again, whatever the client does.)
TEST_F(ComandosPreparadosTest, MudancaDeMetadadosEntreDuasExecucoesValeComoNumaConexaoNova) {
    const struct {
        const char *nome;
        QStringList cria;
        QStringList dados;  // the rows before each run
        const char *muda;   // the change, by the other client
        bool pelaPropria;   // the change comes through the test's connection instead
        QStringList depois; // the rows after the change, when they differ
        const char *texto;
        const char *estado;   // what the table holds after a command, or nothing
        const char *esperado; // part of what a new connection gets
    } casos[] = {
        {"CHECK",
         {"CREATE TABLE C37_CHECK (A INTEGER)"},
         {"DELETE FROM C37_CHECK"},
         "ALTER TABLE C37_CHECK ADD CONSTRAINT C37_CHECK_A CHECK (A > 0)",
         false,
         {},
         "INSERT INTO C37_CHECK (A) VALUES (-1)",
         "SELECT COUNT(*) FROM C37_CHECK",
         "CHECK constraint"},
        {"NOT NULL",
         {"CREATE TABLE C37_NN (A INTEGER, B INTEGER)"},
         {"DELETE FROM C37_NN"},
         "ALTER TABLE C37_NN ALTER B SET NOT NULL",
         false,
         {},
         "INSERT INTO C37_NN (A) VALUES (1)",
         "SELECT COUNT(*) FROM C37_NN",
         "recusado"},
        {"gatilho BEFORE INSERT",
         {"CREATE TABLE C37_GATILHO (A INTEGER)"},
         {"DELETE FROM C37_GATILHO"},
         "CREATE TRIGGER C37_GATILHO_BI FOR C37_GATILHO BEFORE INSERT AS BEGIN NEW.A = 99; END",
         false,
         {},
         "INSERT INTO C37_GATILHO (A) VALUES (1)",
         "SELECT LIST(A) FROM C37_GATILHO",
         "| 99"},
        {"NUMERIC(9,2) para (18,4)",
         {"CREATE TABLE C37_NUMERO (V NUMERIC(9,2))"},
         {"DELETE FROM C37_NUMERO", "INSERT INTO C37_NUMERO VALUES (1.2345)"},
         "ALTER TABLE C37_NUMERO ALTER V TYPE NUMERIC(18,4)",
         false,
         {},
         "SELECT V FROM C37_NUMERO",
         nullptr,
         "V=1.2345"},
        {"coluna removida",
         {"CREATE TABLE C37_MENOS (A INTEGER, B INTEGER)"},
         {"DELETE FROM C37_MENOS", "INSERT INTO C37_MENOS (A, B) VALUES (1, 2)"},
         "ALTER TABLE C37_MENOS DROP B",
         false,
         {"DELETE FROM C37_MENOS", "INSERT INTO C37_MENOS (A) VALUES (1)"},
         "SELECT * FROM C37_MENOS",
         nullptr,
         "A=1"},
        {"coluna acrescentada",
         {"CREATE TABLE C37_MAIS (A INTEGER)"},
         {"DELETE FROM C37_MAIS", "INSERT INTO C37_MAIS (A) VALUES (1)"},
         "ALTER TABLE C37_MAIS ADD B INTEGER DEFAULT 2",
         false,
         {},
         "SELECT * FROM C37_MAIS",
         nullptr,
         "A=1,B=2"},
        {"coluna reordenada",
         {"CREATE TABLE C37_ORDEM (A INTEGER, B INTEGER)"},
         {"DELETE FROM C37_ORDEM", "INSERT INTO C37_ORDEM (A, B) VALUES (1, 2)"},
         "ALTER TABLE C37_ORDEM ALTER B POSITION 1",
         false,
         {},
         "SELECT * FROM C37_ORDEM",
         nullptr,
         "B=2,A=1"},
        {"procedimento com outro corpo",
         {"CREATE PROCEDURE C37_CORPO RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END"},
         {},
         "ALTER PROCEDURE C37_CORPO RETURNS (R INTEGER) AS BEGIN R = 2; SUSPEND; END",
         false,
         {},
         "SELECT * FROM C37_CORPO",
         nullptr,
         "R=2"},
        {"EXECUTE PROCEDURE de um procedimento alterado",
         {"CREATE PROCEDURE C37_EXECUTA RETURNS (R INTEGER) AS BEGIN R = 1; END"},
         {},
         "ALTER PROCEDURE C37_EXECUTA RETURNS (R INTEGER) AS BEGIN R = 2; END",
         false,
         {},
         "EXECUTE PROCEDURE C37_EXECUTA",
         nullptr,
         "R=2"},
        {"visão redefinida",
         {"CREATE TABLE C37_BASE (A INTEGER)", "CREATE VIEW C37_VISAO AS SELECT A FROM C37_BASE"},
         {"DELETE FROM C37_BASE", "INSERT INTO C37_BASE VALUES (1)"},
         "ALTER VIEW C37_VISAO (A) AS SELECT A * 10 FROM C37_BASE",
         false,
         {},
         "SELECT * FROM C37_VISAO",
         nullptr,
         "A=10"},
        {"VARCHAR(10) para (60)",
         {"CREATE TABLE C37_LARGO (T VARCHAR(10))"},
         {"DELETE FROM C37_LARGO", "INSERT INTO C37_LARGO VALUES ('curto')"},
         "ALTER TABLE C37_LARGO ALTER T TYPE VARCHAR(60)",
         false,
         {"DELETE FROM C37_LARGO", "INSERT INTO C37_LARGO VALUES ('um texto bem mais longo')"},
         "SELECT T FROM C37_LARGO",
         nullptr,
         "T=um texto bem mais longo"},
        {"INTEGER para VARCHAR",
         {"CREATE TABLE C37_TIPO (N INTEGER)"},
         {"DELETE FROM C37_TIPO", "INSERT INTO C37_TIPO VALUES (5)"},
         "ALTER TABLE C37_TIPO ALTER N TYPE VARCHAR(20)",
         false,
         {"DELETE FROM C37_TIPO", "INSERT INTO C37_TIPO VALUES ('cinco')"},
         "SELECT N FROM C37_TIPO",
         nullptr,
         "N=cinco"},
        {"EXECUTE STATEMENT na própria conexão",
         {"CREATE TABLE C37_DINAMICA (A INTEGER)"},
         {"DELETE FROM C37_DINAMICA", "INSERT INTO C37_DINAMICA (A) VALUES (1)"},
         "EXECUTE BLOCK AS BEGIN EXECUTE STATEMENT 'ALTER TABLE C37_DINAMICA ADD B INTEGER "
         "DEFAULT 3'; END",
         true,
         {},
         "SELECT * FROM C37_DINAMICA",
         nullptr,
         "A=1,B=3"},
    };
    TSQLConnection outra;
    AbreConexaoTeste(outra, *banco);
    for (TSQLConnection *c : {&conexao, &outra})
        c->TempoOcioso = 0;
    auto executa = [&](const QStringList &comandos) {
        Ocioso();
        for (const QString &comando : comandos)
            outra.ExecuteDirect(comando);
    };
    // The text's result, and then what the table holds.
    auto roda = [&](TSQLConnection &c, const auto &caso) {
        const QString resultado = Resultado(c, caso.texto);
        return caso.estado ? resultado + " | " + ValorUnico(outra, caso.estado) : resultado;
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        executa(caso.cria);
        executa(caso.dados);
        Resultado(conexao, caso.texto);
        executa(caso.dados);
        if (caso.pelaPropria)
            conexao.ExecuteDirect(caso.muda);
        else
            executa({caso.muda});
        const QStringList &depois = caso.depois.isEmpty() ? caso.dados : caso.depois;
        executa(depois);
        const QString daConexao = roda(conexao, caso);
        executa(depois);
        TSQLConnection nova;
        AbreConexaoTeste(nova, *banco);
        const QString daNova = roda(nova, caso);
        EXPECT_EQ(daConexao, daNova);
        EXPECT_TRUE(daNova.contains(QString::fromUtf8(caso.esperado))) << daNova.toStdString();
    }
}

// Another client's DROP of a table that the connection read waits for no idle connection of
// ours: the connection lets the table go once idle, within the other client's lock time-out.
TEST_F(ComandosPreparadosTest, DropDeOutroClienteNaoEsperaPelaConexaoOciosa) {
    criaTabela("C37_LARGADA", "A INTEGER");
    conexao.ExecuteDirect("INSERT INTO C37_LARGADA VALUES (1)");
    conexao.TempoOcioso = 1;
    EXPECT_EQ(ValorUnico(conexao, "SELECT * FROM C37_LARGADA"), "1");
    EXPECT_EQ(ValorUnico(conexao, "SELECT COUNT(*) FROM C37_LARGADA"), "1");
    // isql-fb fails (and raises) when its lock time-out runs out.
    banco->isql("COMMIT;\nSET TRANSACTION WAIT LOCK TIMEOUT 10;\nDROP TABLE C37_LARGADA;\nCOMMIT;\n"
                "CREATE TABLE C37_LARGADA (B VARCHAR(5));\nCOMMIT;\n"
                "INSERT INTO C37_LARGADA VALUES ('nova');",
                true);
    EXPECT_EQ(ValorUnico(conexao, "SELECT * FROM C37_LARGADA"), "nova");
}

// A dataset still open keeps the transaction it reads in, however long the program idles.
TEST_F(ComandosPreparadosTest, ConjuntoAbertoAtravessaOOcio) {
    conexao.TempoOcioso = 0;
    TSQLDataSet conjunto;
    conjunto.SQLConnection = &conexao;
    conjunto.setCommandText("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
    conjunto.Open();
    Ocioso();
    int linhas = 0;
    for (; !conjunto.Eof(); conjunto.Next())
        ++linhas;
    EXPECT_GT(linhas, 10);
    conjunto.Close();
}

} // namespace
