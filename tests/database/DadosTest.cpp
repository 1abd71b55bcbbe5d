#include "BancoTeste.h"
#include "EDatabaseError.h"
#include "ModeloGrade.h"
#include "PastaTemporaria.h"
#include "TClientDataSet.h"
#include "TDataSetProvider.h"
#include "TLocalConnection.h"
#include "TSQLConnection.h"
#include "TSQLDataSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

class DadosTest : public testing::Test {
protected:
    static void SetUpTestSuite() { banco = &BancoTeste::DoPrograma(); }

    void SetUp() override {
        conexao.Params.Add("Database=" + banco->local());
        conexao.Params.Add("ServerCharSet=ISO8859_1");
        conexao.Open();
    }

    static const BancoTeste *banco;
    TSQLConnection conexao;
};

const BancoTeste *DadosTest::banco = nullptr;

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

TEST_F(DadosTest, ErroDoServidorChegaComSuaMensagem) {
    try {
        conexao.ExecuteDirect("SELECT * FROM TABELA_QUE_NAO_EXISTE");
        FAIL() << "sem erro";
    } catch (const EDatabaseError &erro) {
        EXPECT_TRUE(erro.mensagem().contains("TABELA_QUE_NAO_EXISTE"))
            << erro.mensagem().toStdString();
    }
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
        .LoadFromFile(pasta.grava("origem.zip", conteudo));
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
    arquivo.FieldByName("ARQUIVO").SalvaEmArquivo(destino);
    EXPECT_EQ(pasta.le("TESTE.EXE.ZIP"), conteudo);
    arquivo.Close();
    lista.Close();
}

TEST_F(DadosTest, GradeMostraOsRegistrosEEsperaOsControles) {
    banco->isql("INSERT INTO UC_MODULOS VALUES (20, 'Grade', 'GRADE.EXE');\n"
                "INSERT INTO UC_VERSAO VALUES (20, 20, '9.9', x'00');");
    TSQLDataSet conjunto;
    conjunto.SQLConnection = &conexao;
    TDataSetProvider provedor("DSPConsulta", conjunto, poAllowCommandText);
    TLocalConnection local;
    local.RegistraProvedor(provedor);
    TClientDataSet cds;
    cds.RemoteServer = &local;
    cds.ProviderName = "DSPConsulta";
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
    TDataSetProvider fechado("DSPFechado", conjunto, 0);
    local.RegistraProvedor(fechado);
    cds.ProviderName = "DSPFechado";
    EXPECT_THROW(cds.Open(), EDatabaseError);
    EXPECT_FALSE(cds.Active());
}

} // namespace
