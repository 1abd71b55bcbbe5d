#include "tests/database/BancoTeste.h"
#include "tests/database/ConexaoTeste.h"
#include "tests/support/PastaTemporaria.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/ModeloGrade.h"
#include "platform/dados/TClientDataSet.h"
#include "platform/dados/TDataSetProvider.h"
#include "platform/dados/TLocalConnection.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace korva;

namespace {

class DadosTest : public testing::Test {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }

    void SetUp() override {
        conexao.Params.Add("Database=" + banco->local());
        conexao.Params.Add("ServerCharSet=ISO8859_1");
        conexao.Open();
    }

    // A module with one version (9.9) holding the archive given as an SQL literal.
    static void insereModulo(int id, const QString &nome, const QString &arquivo) {
        banco->isql(QString("INSERT INTO UC_MODULOS VALUES (%1, '%2', '%2.EXE');\n"
                            "INSERT INTO UC_VERSAO VALUES (%1, %1, '9.9', %3);")
                        .arg(id)
                        .arg(nome, arquivo));
    }

    static const BancoTeste *banco;
    TSQLConnection conexao;
};

const BancoTeste *DadosTest::banco = nullptr;

// A client dataset that reaches a dataset of the connection through a provider.
struct ClienteDeProvedor {
    explicit ClienteDeProvedor(TSQLConnection &conexao, unsigned opcoes = poAllowCommandText)
        : provedor("DSPConsulta", conjunto, opcoes) {
        conjunto.SQLConnection = &conexao;
        local.RegistraProvedor(provedor);
        cds.RemoteServer = &local;
        cds.ProviderName = "DSPConsulta";
    }
    TSQLDataSet conjunto;
    TDataSetProvider provedor;
    TLocalConnection local;
    TClientDataSet cds;
};

// A connection to the suite's database with the given character set ("" for none).
void AbreComConjunto(TSQLConnection &conexao, const BancoTeste &banco, const char *charset) {
    conexao.Params.Add("Database=" + banco.local());
    conexao.Params.Add(QString("ServerCharSet=") + charset);
    conexao.Open();
}

TEST_F(DadosTest, TextosComAspasControleELatin1VoltamComoForam) {
    const QString valor = QString::fromUtf8("D'Ávila |#| ç\tã\r\n\x01 fim");
    QString dobrado = valor;
    dobrado.replace('\'', "''");
    conexao.ExecuteDirect("UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, "
                          "CONTEUDO) VALUES ('M', 'I', 'P', '" +
                          dobrado +
                          "') MATCHING (MAQUINA, "
                          "IDENTIFICADOR, PARAMETRO)");
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText("SELECT CONTEUDO, CAST(NULL AS INTEGER) AS NADA, 12 AS NUMERO, "
                            "CAST('2021-12-25 14:05:09' AS TIMESTAMP) AS QUANDO "
                            "FROM CONFIGURACAO WHERE MAQUINA = :MAQUINA");
    consulta.Params.Add("MAQUINA", TFieldType::ftString).Value = "M";
    consulta.Open();
    ASSERT_FALSE(consulta.IsEmpty());
    EXPECT_EQ(consulta.FieldByName("CONTEUDO").AsString(), valor);
    EXPECT_TRUE(consulta.FieldByName("NADA").IsNull());
    EXPECT_EQ(consulta.FieldByName("NUMERO").AsInteger(), 12);
    EXPECT_EQ(consulta.FieldByName("QUANDO").AsDateTime(),
              QDateTime(QDate(2021, 12, 25), QTime(14, 5, 9)));
    consulta.Next();
    EXPECT_TRUE(consulta.Eof());
    consulta.Close();
}

TEST_F(DadosTest, ErroDoServidorChegaComSuaMensagemEOsCodigosTodos) {
    try {
        conexao.ExecuteDirect("SELECT * FROM TABELA_QUE_NAO_EXISTE");
        FAIL() << "sem erro";
    } catch (const EDatabaseError &erro) {
        EXPECT_TRUE(erro.mensagem().contains("TABELA_QUE_NAO_EXISTE"))
            << erro.mensagem().toStdString();
        // The whole status: SQLCODE, SQLSTATE, every ISC code, and all of it in the detail.
        EXPECT_EQ(erro.sqlcode(), -204);
        EXPECT_EQ(erro.sqlstate(), "42S02");
        EXPECT_GE(erro.codigosIsc().size(), 3) << erro.detalhe().toStdString();
        EXPECT_EQ(erro.codigoSql(), 335544569); // the dynamic SQL error that leads the status
        EXPECT_TRUE(erro.temCodigo(335544580)); // table unknown, further down
        const QString detalhe = erro.detalhe();
        for (const char *parte : {"SQLCODE -204", "42S02", "335544580", "Table unknown"})
            EXPECT_TRUE(detalhe.contains(QString::fromUtf8(parte))) << detalhe.toStdString();
    }
}

// A message the database raises in its own character set, with accents.
TEST_F(DadosTest, MensagemDoServidorComAcentosChegaLegivel) {
    for (const char *charset : {"ISO8859_1", ""}) {
        TSQLConnection outra;
        AbreComConjunto(outra, *banco, charset);
        try {
            ValorUnico(outra, "SELECT NOVO FROM GERACODIGO('NAO_CADASTRADO', 1)");
            ADD_FAILURE() << "sem erro";
        } catch (const EDatabaseError &erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf8("Código não cadastrado")))
                << charset << ": " << erro.mensagem().toStdString();
        }
    }
}

// Reads share one read-only transaction while the connection is open, and still see every
// commit at once; a new connection has a new one.
TEST_F(DadosTest, LeiturasCompartilhamUmaTransacaoQueVeCadaConfirmacao) {
    const QString atual = "SELECT CURRENT_TRANSACTION FROM RDB$DATABASE";
    const QString primeira = ValorUnico(conexao, atual);
    EXPECT_EQ(ValorUnico(conexao, atual), primeira);
    TSQLConnection outra;
    AbreConexaoTeste(outra, *banco);
    outra.ExecuteDirect("INSERT INTO CODIGOS VALUES ('VISTO', 5)");
    EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'VISTO'"), "5");
    outra.ExecuteDirect("DELETE FROM CODIGOS WHERE NOME = 'VISTO'");
    EXPECT_EQ(ValorUnico(conexao, "SELECT COUNT(*) FROM CODIGOS WHERE NOME = 'VISTO'"), "0");
    EXPECT_EQ(ValorUnico(conexao, atual), primeira);
    conexao.Close();
    conexao.Open();
    EXPECT_NE(ValorUnico(conexao, atual), primeira);
}

// Characters of Windows-1252 beyond Latin-1 cannot live in the database's columns: a write
// holding one fails naming it and the field, and writes nothing, on every connection.
TEST_F(DadosTest, CaracteresDoWindows1252ForaDoLatin1SaoRecusadosComNome) {
    const QString caracteres = QString::fromUtf8("€“”‘’–—…™ŒŠ");
    for (const char *charset : {"ISO8859_1", ""}) {
        TSQLConnection conexaoCaso;
        AbreComConjunto(conexaoCaso, *banco, charset);
        for (QChar c : caracteres) {
            const QString valor = QString("Preço ") + c + " fim";
            const struct {
                QString sql;
                QString campo;
            } casos[] = {
                {"INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) "
                 "VALUES ('W', 'D''X', 'P', '" +
                     valor + "')",
                 "CONTEUDO"},
                {"UPDATE OR INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, "
                 "CONTEUDO) VALUES ('W', '" +
                     valor + "', 'P', 'x') MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO)",
                 "IDENTIFICADOR"},
                {"UPDATE CONFIGURACAO SET CONTEUDO = '" + valor + "' WHERE MAQUINA = 'W'",
                 "CONTEUDO"},
                {"INSERT INTO UC_AUDITORIA (ID_AUDITORIA, INFORMACAO) VALUES (1, '" + valor + "')",
                 "INFORMACAO"},
            };
            for (const auto &caso : casos) {
                try {
                    conexaoCaso.ExecuteDirect(caso.sql);
                    ADD_FAILURE() << "gravou: " << caso.sql.toStdString();
                } catch (const EDatabaseError &erro) {
                    EXPECT_TRUE(erro.mensagem().contains(QString("'") + c + "'"))
                        << erro.mensagem().toStdString();
                    EXPECT_TRUE(erro.mensagem().contains("campo " + caso.campo))
                        << caso.campo.toStdString() << ": " << erro.mensagem().toStdString();
                }
            }
            // A parameter is named by its name; a text blob takes the same rule.
            TSQLDataSet insere;
            insere.SQLConnection = &conexaoCaso;
            insere.setCommandText(
                "INSERT INTO UC_AUDITORIA (ID_AUDITORIA, INFOADICIONAL) VALUES (2, :INFO)");
            insere.Params.Add("INFO", TFieldType::ftString).Value = valor;
            try {
                insere.ExecSQL();
                ADD_FAILURE() << "gravou o parâmetro";
            } catch (const EDatabaseError &erro) {
                EXPECT_TRUE(erro.mensagem().contains("campo INFO"))
                    << erro.mensagem().toStdString();
            }
        }
        EXPECT_EQ(ValorUnico(conexaoCaso, "SELECT COUNT(*) FROM CONFIGURACAO WHERE MAQUINA = 'W'"),
                  "0");
        EXPECT_EQ(ValorUnico(conexaoCaso, "SELECT COUNT(*) FROM UC_AUDITORIA"), "0");
    }

    // Latin-1 still round-trips, in a text blob too.
    const QString portugues = QString::fromUtf8("Ação, pão, avó, ÀÉÍÓÚ çÇ ñ ü « » ° ª º ¿ ¡");
    conexao.ExecuteDirect("INSERT INTO UC_AUDITORIA (ID_AUDITORIA, INFORMACAO) VALUES (3, '" +
                          portugues + "')");
    EXPECT_EQ(ValorUnico(conexao, "SELECT INFORMACAO FROM UC_AUDITORIA WHERE ID_AUDITORIA = 3"),
              portugues);
    conexao.ExecuteDirect("DELETE FROM UC_AUDITORIA");
}

// Bytes 0x80-0x9F that Windows-1252 clients stored read back as the characters they meant.
TEST_F(DadosTest, BytesDoWindows1252JaGravadosVoltamComoCaracteres) {
    const QByteArray bytes("\x80\x93\x94\x91\x92\x96\x97\x85\x99\x8C\x8A", 11);
    const QString esperado = QString::fromUtf8("€“”‘’–—…™ŒŠ");
    for (const char *charset : {"ISO8859_1", ""}) {
        TSQLConnection conexaoCaso;
        AbreComConjunto(conexaoCaso, *banco, charset);
        TSQLDataSet insere;
        insere.SQLConnection = &conexaoCaso;
        insere.setCommandText("INSERT INTO UC_AUDITORIA (ID_AUDITORIA, TABELA, INFORMACAO) "
                              "VALUES (4, :TEXTO, :BLOB)");
        insere.Params.Add("TEXTO").Value = bytes;
        insere.Params.Add("BLOB").Value = bytes;
        insere.ExecSQL();
        TSQLDataSet le;
        le.SQLConnection = &conexaoCaso;
        le.setCommandText("SELECT TABELA, INFORMACAO FROM UC_AUDITORIA WHERE ID_AUDITORIA = 4");
        le.Open();
        EXPECT_EQ(le.FieldByName("TABELA").AsString(), esperado) << charset;
        EXPECT_EQ(le.FieldByName("INFORMACAO").AsString(), esperado) << charset;
        le.Close();
        conexaoCaso.ExecuteDirect("DELETE FROM UC_AUDITORIA");
    }
}

// Every byte 0x80-0x9F stored in a text column comes back as it was through AsBytes and
// SalvaEmArquivo, the five that Windows-1252 leaves undefined among them.
TEST_F(DadosTest, Bytes80a9FVoltamIntactosComoBytesENoArquivo) {
    QByteArray bytes;
    for (int b = 0x80; b <= 0x9F; ++b)
        bytes.append(char(b));
    korva::teste::PastaTemporaria pasta;
    for (const char *charset : {"ISO8859_1", ""}) {
        TSQLConnection conexaoCaso;
        AbreComConjunto(conexaoCaso, *banco, charset);
        TSQLDataSet insere;
        insere.SQLConnection = &conexaoCaso;
        insere.setCommandText("INSERT INTO UC_AUDITORIA (ID_AUDITORIA, TABELA) VALUES (5, :TEXTO)");
        insere.Params.Add("TEXTO").Value = bytes;
        insere.ExecSQL();
        TSQLDataSet le;
        le.SQLConnection = &conexaoCaso;
        le.setCommandText("SELECT TABELA FROM UC_AUDITORIA WHERE ID_AUDITORIA = 5");
        le.Open();
        EXPECT_EQ(le.FieldByName("TABELA").AsBytes().toHex().toStdString(),
                  bytes.toHex().toStdString())
            << charset;
        le.FieldByName("TABELA").SalvaEmArquivo(korva::CaminhoLocal(pasta.arquivo("tabela.txt")));
        EXPECT_EQ(pasta.le("tabela.txt").toHex().toStdString(), bytes.toHex().toStdString())
            << charset;
        le.Close();
        conexaoCaso.ExecuteDirect("DELETE FROM UC_AUDITORIA");
    }
}

// The refusal of a character beyond Latin-1 names the field the value goes to, whatever the
// values before it hold, and says "usado" where the statement only compares it.
TEST_F(DadosTest, RecusaDeCaractereNomeiaOCampoEOUsoCertos) {
    const QString euro = QString::fromUtf8("€");
    const QString colunas =
        "INSERT INTO CONFIGURACAO (MAQUINA, IDENTIFICADOR, PARAMETRO, CONTEUDO) ";
    const struct {
        QString sql;
        const char *esperado;
    } casos[] = {
        {colunas + "VALUES ('a,b', 'c)d', '(e,', 'x" + euro + "')", "gravado no campo CONTEUDO"},
        {colunas + "VALUES ('a''),(b', 'c', 'p" + euro + "', 'x')", "gravado no campo PARAMETRO"},
        {"UPDATE CONFIGURACAO SET CONTEUDO = '" + euro + "' WHERE MAQUINA = 'a,b'",
         "gravado no campo CONTEUDO"},
        {"DELETE FROM CONFIGURACAO WHERE CONTEUDO = '" + euro + "'", "usado com o campo CONTEUDO"},
        {"UPDATE CONFIGURACAO SET CONTEUDO = 'x' WHERE MAQUINA = '" + euro + "'",
         "usado com o campo MAQUINA"},
        {"SELECT COUNT(*) FROM CONFIGURACAO WHERE CONTEUDO LIKE '%" + euro + "%'",
         "usado neste comando"},
    };
    for (const auto &caso : casos) {
        try {
            conexao.ExecuteDirect(caso.sql);
            ADD_FAILURE() << "aceitou: " << caso.sql.toStdString();
        } catch (const EDatabaseError &erro) {
            EXPECT_TRUE(erro.mensagem().contains(QString::fromUtf8(caso.esperado)))
                << caso.esperado << ": " << erro.mensagem().toStdString();
        }
    }
    // A parameter compared in a WHERE is used, not written.
    TSQLDataSet apaga;
    apaga.SQLConnection = &conexao;
    apaga.setCommandText("DELETE FROM CONFIGURACAO WHERE CONTEUDO = :CONTEUDO");
    apaga.Params.Add("CONTEUDO").Value = "x" + euro;
    try {
        apaga.ExecSQL();
        ADD_FAILURE() << "aceitou o parâmetro";
    } catch (const EDatabaseError &erro) {
        EXPECT_TRUE(erro.mensagem().contains("usado com o campo CONTEUDO"))
            << erro.mensagem().toStdString();
    }
}

// A unique violation on a table and a column with accented names reads in one encoding:
// names and value as they were written.
TEST_F(DadosTest, ViolacaoDeUnicidadeComNomesAcentuadosChegaLegivel) {
    conexao.ExecuteDirect(
        QString::fromUtf8("CREATE TABLE \"DESCRIÇÃO\" (\"DESCRIÇÃO\" VARCHAR(20) NOT NULL, "
                          "CONSTRAINT UQ_DESCRICAO UNIQUE (\"DESCRIÇÃO\"))"));
    const QString insere = QString::fromUtf8("INSERT INTO \"DESCRIÇÃO\" VALUES ('pão')");
    conexao.ExecuteDirect(insere);
    try {
        conexao.ExecuteDirect(insere);
        FAIL() << "aceitou a repetição";
    } catch (const EDatabaseError &erro) {
        const QString mensagem = erro.mensagem();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8("on table \"DESCRIÇÃO\"")))
            << mensagem.toStdString();
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8("(\"DESCRIÇÃO\" = 'pão')")))
            << mensagem.toStdString();
    }
}

// The position the server gives for an unterminated quote or comment lies outside the text:
// the user does not see it. A position inside the text stays.
TEST_F(DadosTest, PosicaoForaDoTextoNaoChegaAoUsuario) {
    const struct {
        const char *sql;
        bool mantem;
    } casos[] = {
        {"SELECT 'abc FROM RDB$DATABASE", false},
        {"SELECT 1 FROM RDB$DATABASE /* sem fim", false},
        {"SELECT 1 FROM RDB$DATABASE WHERE", true},
    };
    for (const auto &caso : casos) {
        TSQLDataSet consulta;
        consulta.SQLConnection = &conexao;
        consulta.setCommandText(caso.sql);
        const std::function<void()> caminhos[] = {[&] { conexao.ExecuteDirect(caso.sql); },
                                                  [&] { consulta.Open(); }};
        for (const auto &executa : caminhos) {
            try {
                executa();
                ADD_FAILURE() << "aceitou: " << caso.sql;
            } catch (const EDatabaseError &erro) {
                EXPECT_TRUE(erro.mensagem().contains("Unexpected end of command"))
                    << erro.mensagem().toStdString();
                EXPECT_EQ(erro.mensagem().contains("line "), caso.mantem)
                    << erro.mensagem().toStdString();
            }
        }
    }
}

// A dataset left open across the commit of its transaction says so in Portuguese at the next
// row, instead of the client's raw failure, and opens again.
TEST_F(DadosTest, ConjuntoAbertoAlemDaConfirmacaoDizPorque) {
    conexao.StartTransaction(TTransactionDesc{});
    TSQLDataSet conjunto;
    conjunto.Name = "SQLDSRelacoes";
    conjunto.SQLConnection = &conexao;
    conjunto.setCommandText("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS");
    conjunto.Open();
    conexao.Commit(TTransactionDesc{});
    try {
        conjunto.Next();
        ADD_FAILURE() << "leu além da confirmação";
    } catch (const EDatabaseError &erro) {
        EXPECT_EQ(erro.mensagem(),
                  QString::fromUtf8("SQLDSRelacoes: a transação em que o conjunto de dados foi "
                                    "aberto já terminou; abra-o de novo para ler os registros "
                                    "seguintes."));
    }
    EXPECT_FALSE(conjunto.Active());
    conjunto.Open();
    EXPECT_FALSE(conjunto.IsEmpty());
    conjunto.Close();
}

// A COMMIT or ROLLBACK text sent directly ends the transaction on the server, and the layer
// follows: no later commit of a transaction that is gone.
TEST_F(DadosTest, ComandoDiretoQueEncerraATransacaoEAcompanhado) {
    for (const char *fim : {"COMMIT", "ROLLBACK", "commit work"}) {
        conexao.StartTransaction(TTransactionDesc{});
        conexao.ExecuteDirect("INSERT INTO CODIGOS VALUES ('DIRETO', 1)");
        conexao.ExecuteDirect(fim);
        EXPECT_FALSE(conexao.InTransaction()) << fim;
        EXPECT_NO_THROW(conexao.Rollback(TTransactionDesc{}));
        const bool confirmado = QString(fim).startsWith("c", Qt::CaseInsensitive);
        EXPECT_EQ(ValorUnico(conexao, "SELECT COUNT(*) FROM CODIGOS WHERE NOME = 'DIRETO'"),
                  confirmado ? "1" : "0")
            << fim;
        conexao.ExecuteDirect("DELETE FROM CODIGOS WHERE NOME = 'DIRETO'");
    }
    // Outside a transaction, in the statement's own one.
    conexao.ExecuteDirect("COMMIT");
    conexao.ExecuteDirect("ROLLBACK");
    conexao.Close();
}

// A provider runs client text: one that would end the transaction is refused before it runs.
TEST_F(DadosTest, ProvedorRecusaControleDeTransacao) {
    ClienteDeProvedor cliente(conexao);
    TClientDataSet &cds = cliente.cds;
    conexao.StartTransaction(TTransactionDesc{});
    conexao.ExecuteDirect("INSERT INTO CODIGOS VALUES ('PROVEDOR', 1)");
    for (const char *texto : {"COMMIT", "ROLLBACK", "commit work", "SET TRANSACTION"}) {
        cds.CommandText = texto;
        try {
            cds.Open();
            ADD_FAILURE() << "aceitou " << texto;
        } catch (const EDatabaseError &erro) {
            EXPECT_TRUE(erro.mensagem().contains("COMMIT, ROLLBACK"))
                << erro.mensagem().toStdString();
        }
        EXPECT_FALSE(cds.Active());
        EXPECT_TRUE(conexao.InTransaction()) << texto;
    }
    conexao.Rollback(TTransactionDesc{});
    EXPECT_EQ(ValorUnico(conexao, "SELECT COUNT(*) FROM CODIGOS WHERE NOME = 'PROVEDOR'"), "0");
    // The same dataset works afterwards, in its own transaction too.
    cds.CommandText = "ROLLBACK";
    EXPECT_THROW(cds.Open(), EDatabaseError);
    cds.CommandText = "SELECT COUNT(*) FROM CODIGOS";
    cds.Open();
    EXPECT_EQ(cds.RecordCount(), 1);
    cds.Close();
}

// A reader that keeps large objects holds a read-only transaction: it does not hold back the
// database's garbage collection the way a read-write one would.
TEST_F(DadosTest, LeitorComObjetosGrandesSeguraSoTransacaoDeLeitura) {
    insereModulo(30, "LEITOR", "x'0102'");
    ClienteDeProvedor cliente(conexao);
    TClientDataSet &cds = cliente.cds;
    cds.CommandText = "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDVERSAO = 30";
    cds.Open();
    TSQLConnection monitor;
    AbreConexaoTeste(monitor, *banco);
    const QString outras = "FROM MON$TRANSACTIONS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                           "AND MON$READ_ONLY = ";
    EXPECT_EQ(ValorUnico(monitor, "SELECT COUNT(*) " + outras + "1"), "1");
    EXPECT_EQ(ValorUnico(monitor, "SELECT COUNT(*) " + outras + "0"), "0");
    // The database's oldest active transaction has moved past the reader's.
    const qint64 leitor =
        ValorUnico(monitor, "SELECT MAX(MON$TRANSACTION_ID) " + outras + "1").toLongLong();
    monitor.ExecuteDirect("UPDATE CODIGOS SET VALOR = VALOR WHERE 1 = 0");
    EXPECT_GT(ValorUnico(monitor, "SELECT MON$OLDEST_ACTIVE FROM MON$DATABASE").toLongLong(),
              leitor);
    EXPECT_EQ(cds.FieldByName("ARQUIVO").AsBytes(), QByteArray("\x01\x02", 2));
    cds.Close();
    banco->isql("DELETE FROM UC_VERSAO WHERE UC_IDVERSAO = 30;\n"
                "DELETE FROM UC_MODULOS WHERE UC_IDMODULO = 30;");
}

// A write that meets a row another transaction holds waits only the configured time.
TEST_F(DadosTest, EscritaNumRegistroPresoDesisteNoTempoDeBloqueio) {
    const QByteArray anterior = qgetenv("KORVA_DB_TEMPO_BLOQUEIO");
    qputenv("KORVA_DB_TEMPO_BLOQUEIO", "1");
    TSQLConnection escritor;
    AbreConexaoTeste(escritor, *banco);
    if (anterior.isNull())
        qunsetenv("KORVA_DB_TEMPO_BLOQUEIO");
    else
        qputenv("KORVA_DB_TEMPO_BLOQUEIO", anterior);
    EXPECT_EQ(escritor.TempoBloqueio, 1);

    conexao.ExecuteDirect("INSERT INTO CODIGOS VALUES ('PRESO', 1)");
    conexao.StartTransaction(TTransactionDesc{});
    conexao.ExecuteDirect("UPDATE CODIGOS SET VALOR = 2 WHERE NOME = 'PRESO'");
    // Should the write wait without end, the holder lets go after a while, so this test
    // fails instead of hanging.
    std::mutex guarda;
    std::condition_variable aviso;
    bool terminou = false;
    std::thread vigia([&] {
        std::unique_lock<std::mutex> trava(guarda);
        if (!aviso.wait_for(trava, std::chrono::seconds(60), [&] { return terminou; }))
            conexao.Rollback(TTransactionDesc{});
    });
    QString falha;
    try {
        escritor.ExecuteDirect("UPDATE CODIGOS SET VALOR = 3 WHERE NOME = 'PRESO'");
    } catch (const EDatabaseError &erro) {
        falha = erro.mensagem();
    }
    {
        std::lock_guard<std::mutex> trava(guarda);
        terminou = true;
    }
    aviso.notify_one();
    vigia.join();
    // The server tells a wait that ran out as a deadlock on the row.
    EXPECT_TRUE(falha.contains("deadlock")) << falha.toStdString();
    conexao.Rollback(TTransactionDesc{});
    EXPECT_EQ(ValorUnico(conexao, "SELECT VALOR FROM CODIGOS WHERE NOME = 'PRESO'"), "1");
    conexao.ExecuteDirect("DELETE FROM CODIGOS WHERE NOME = 'PRESO'");
}

TEST_F(DadosTest, ClienteListaModulosELevaArquivoAoDiscoByteAByte) {
    // A 3 MB archive: several segments, not a multiple of the segment size.
    QByteArray conteudo(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    QRandomGenerator gerador(8);
    for (char &c : conteudo)
        c = char(gerador.bounded(256));
    korva::teste::PastaTemporaria pasta;
    banco->isql("INSERT INTO UC_MODULOS VALUES (10, 'Teste', 'TESTE.EXE');");
    TSQLDataSet insere;
    insere.SQLConnection = &conexao;
    insere.setCommandText("INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, ARQUIVO) "
                          "VALUES (10, 10, '1.0', :ARQUIVO)");
    insere.Params.Add("ARQUIVO", TFieldType::ftBlob)
        .LoadFromFile(korva::CaminhoLocal(pasta.grava("origem.zip", conteudo)));
    insere.ExecSQL();

    TSQLDataSet modulos, arquivos;
    modulos.SQLConnection = arquivos.SQLConnection = &conexao;
    TDataSetProvider DSPConsulta("DSPConsulta", modulos, poAllowCommandText | poUseQuoteChar);
    TDataSetProvider DSPConsulta1("DSPConsulta1", arquivos, poAllowCommandText | poUseQuoteChar);
    TLocalConnection local;
    local.RegistraProvedor(DSPConsulta);
    local.RegistraProvedor(DSPConsulta1);

    TClientDataSet lista, arquivo;
    lista.RemoteServer = arquivo.RemoteServer = &local;
    lista.ProviderName = "DSPConsulta";
    lista.CommandText = "SELECT M.UC_IDMODULO, M.NOMEMODULO, M.NOMEEXECUTAVEL, V.VERSAO FROM "
                        "UC_MODULOS M JOIN UC_VERSAO V ON V.UC_IDMODULO = M.UC_IDMODULO "
                        "WHERE M.UC_IDMODULO = 10";
    lista.Open();
    ASSERT_EQ(lista.RecordCount(), 1);
    EXPECT_EQ(lista.FieldByName("NOMEEXECUTAVEL").AsString(), "TESTE.EXE");

    arquivo.ProviderName = "DSPConsulta1";
    arquivo.CommandText = "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDVERSAO = 10";
    arquivo.Open();
    ASSERT_EQ(arquivo.RecordCount(), 1);
    const QString destino = pasta.arquivo("TESTE.EXE.ZIP");
    // Whoever follows the download sees every piece, in order.
    QByteArray acompanhados;
    arquivo.FieldByName("ARQUIVO").SalvaEmArquivo(
        korva::CaminhoLocal(destino), [&](const char *dados, std::size_t tamanho) {
            acompanhados.append(dados, qsizetype(tamanho));
        });
    EXPECT_EQ(pasta.le("TESTE.EXE.ZIP"), conteudo);
    EXPECT_EQ(acompanhados, conteudo);
    arquivo.Close();
    lista.Close();
}

TEST_F(DadosTest, GradeMostraOsRegistrosEEsperaOsControles) {
    insereModulo(20, "GRADE", "x'00'");
    ClienteDeProvedor cliente(conexao);
    TClientDataSet &cds = cliente.cds;
    cds.CommandText = "SELECT VERSAO, ARQUIVO FROM UC_VERSAO WHERE UC_IDVERSAO = 20";
    ModeloGrade grade(cds);
    int recargas = 0;
    QObject::connect(&grade, &QAbstractItemModel::modelReset, [&] { ++recargas; });

    cds.DisableControls();
    cds.Open();
    EXPECT_EQ(recargas, 0);
    cds.EnableControls();
    EXPECT_EQ(recargas, 1);
    ASSERT_EQ(grade.rowCount(), 1);
    ASSERT_EQ(grade.columnCount(), 2);
    EXPECT_EQ(grade.headerData(0, Qt::Horizontal).toString(), "VERSAO");
    EXPECT_EQ(grade.data(grade.index(0, 0)).toString(), "9.9");
    EXPECT_EQ(grade.data(grade.index(0, 1)).toString(), "(BLOB)");
    cds.Close();
    EXPECT_EQ(recargas, 2);
    EXPECT_EQ(grade.rowCount(), 0);

    // A provider without poAllowCommandText refuses the client's text.
    TDataSetProvider fechado("DSPFechado", cliente.conjunto, 0);
    cliente.local.RegistraProvedor(fechado);
    cds.ProviderName = "DSPFechado";
    EXPECT_THROW(cds.Open(), EDatabaseError);
    EXPECT_FALSE(cds.Active());
}

} // namespace
