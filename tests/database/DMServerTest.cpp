/*
 * Exercises the installer's server data module TDMServer against the suite's program database with
 * Google Test. SetUpTestSuite seeds modules, versions, users, a login, IP rules, a city, code
 * counters and a sequence once, so every test shares those rows and sees what earlier tests
 * changed. Each test builds a fresh module after gv_Database points at the database. Each test
 * also collects shown messages in mensagens and checks what the module wrote through valor, which
 * reads over its own connection, leitura. TearDown destroys the module before clearing
 * gv_Database.
 */
#include "tests/database/ConexaoTeste.h"
#include "tests/database/MensagemCapturada.h"
#include "tests/support/PastaTemporaria.h"

#include "installer/database/ufrmDMServer.h"
#include "installer/database/untFirebird.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TClientDataSet.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace korva;

using namespace korva::instalador;

using korva::AplicacaoGravadora;
using Tipo = AplicacaoGravadora::Tipo;

namespace {

class DMServerTest : public testing::Test {
protected:
    // Runs once for the whole suite, so counts elsewhere rest on this seed: two modules with one
    // version each (the second without a file), two users, and counters 100 and 10.
    static void SetUpTestSuite() {
        banco = &BancoTeste::DoPrograma();
        banco->isql(
            "INSERT INTO UC_MODULOS VALUES (1, 'Financeiro', 'FINANCEIRO.EXE');\n"
            "INSERT INTO UC_MODULOS VALUES (2, 'Ação Fiscal', 'AÇÃO.EXE');\n"
            "INSERT INTO UC_VERSAO VALUES (1, 1, '1.0.0.1', x'504B0506000000000000000000000000"
            "00000000');\n"
            "INSERT INTO UC_VERSAO VALUES (2, 2, '2.0', NULL);\n"
            "INSERT INTO UC_USUARIOS VALUES (1, 'Ana', 'ANA', 'K1');\n"
            "INSERT INTO UC_USUARIOS VALUES (2, 'Bia', 'BIA', 'K2');\n"
            "INSERT INTO UC_USERSLOGGED VALUES ('{L1}', 1, NULL);\n"
            "INSERT INTO UC_RESTRICAO_IP VALUES ('10.0.0.1', 'L');\n"
            "INSERT INTO UC_RESTRICAO_IP VALUES ('10.0.0.2', 'B');\n"
            "INSERT INTO UC_RESTRICAO_IP VALUES ('10.0.0.3', 'X');\n"
            "INSERT INTO CIDADES VALUES (3550308, 'SÃO PAULO', 'SP');\n"
            "INSERT INTO CODIGOS VALUES ('CLIENTES', 100);\n"
            "INSERT INTO CODIGOS VALUES ('CONTA CORRENTE', 10);\n"
            "CREATE SEQUENCE GEN_TESTE;\n");
    }

    // gv_Database must be set before the module is built, because a module built with it empty
    // leaves both of its connections closed. DMServer is set to the same instance the test drives.
    void SetUp() override {
        CapturaMensagens(gravadora, mensagens);
        gv_Database = banco->local();
        modulo = std::make_unique<TDMServer>();
        DMServer = modulo.get();
        AbreConexaoTeste(leitura, *banco);
    }
    // Tears down in reverse order: the module goes before the location it was built from is
    // cleared.
    void TearDown() override {
        modulo.reset();
        gv_Database.clear();
    }
    // Reads through leitura rather than the module's connection, returning "<nenhum>" without a
    // row and "<NULL>" for NULL, as ValorUnico does.
    QString valor(const QString &sql) { return ValorUnico(leitura, sql); }

    static const BancoTeste *banco;
    // Tests query this per call type, for example Tipo::Mensagem, to check which boxes were shown
    // and with what title and buttons.
    AplicacaoGravadora &gravadora = korva::InstalaGravadora();
    QList<MensagemCapturada> mensagens;
    std::unique_ptr<TDMServer> modulo;
    TSQLConnection leitura;
};

const BancoTeste *DMServerTest::banco = nullptr;

// SetUp's module connects both its server and local connections. A second module built with
// gv_Database empty opens neither, yet its library name, generator query text and 19 local
// providers are already set.
TEST_F(DMServerTest, CriacaoConectaSoComLocalizacao) {
    EXPECT_TRUE(modulo->SQLConnectionServer.Connected());
    EXPECT_TRUE(modulo->LocalConnectionCS.Connected());
    gv_Database.clear();
    TDMServer semLocal;
    EXPECT_FALSE(semLocal.SQLConnectionServer.Connected());
    EXPECT_FALSE(semLocal.LocalConnectionCS.Connected());
    EXPECT_EQ(semLocal.SQLConnectionServer.LibraryName, "dbxfb.dll");
    EXPECT_EQ(semLocal.SQLDSGenerator.CommandText(),
              "SELECT NOVO FROM GERACODIGO(:Generator, :Incremento)");
    EXPECT_EQ(semLocal.LocalConnectionCS.NomesProvedores().size(), 19);
}

// Lists modules with their versions through DSPConsulta, then saves version 1's stored file
// through DSPConsulta1 and compares it with the hex literal seeded for it.
TEST_F(DMServerTest, PaginaDeModulosListaELevaOArquivo) {
    korva::teste::PastaTemporaria pasta;
    TClientDataSet lista, arquivo;
    lista.RemoteServer = arquivo.RemoteServer = &modulo->LocalConnectionCS;
    lista.ProviderName = "DSPConsulta";
    lista.CommandText = "SELECT M.NOMEMODULO, M.NOMEEXECUTAVEL, V.VERSAO FROM UC_MODULOS M JOIN "
                        "UC_VERSAO V ON (V.UC_IDMODULO = M.UC_IDMODULO) ORDER BY M.UC_IDMODULO";
    ASSERT_TRUE(modulo->Open_Dataset(lista));
    ASSERT_EQ(lista.RecordCount(), 2);
    EXPECT_EQ(lista.FieldByName("NOMEEXECUTAVEL").AsString(), "FINANCEIRO.EXE");
    lista.Next();
    EXPECT_EQ(lista.FieldByName("NOMEMODULO").AsString(), "Ação Fiscal");

    // Opening an open dataset runs the text again.
    banco->isql("INSERT INTO UC_MODULOS VALUES (3, 'Novo', 'NOVO.EXE');\n"
                "INSERT INTO UC_VERSAO VALUES (3, 3, '1', NULL);");
    // Open_Dataset on a dataset that is already open runs its text again, so the module just
    // inserted appears: 2 + 1 = 3 rows.
    ASSERT_TRUE(modulo->Open_Dataset(lista));
    EXPECT_EQ(lista.RecordCount(), 3);

    arquivo.ProviderName = "DSPConsulta1";
    arquivo.CommandText = "SELECT ARQUIVO FROM UC_VERSAO WHERE UC_IDVERSAO = 1";
    ASSERT_TRUE(modulo->Open_Dataset(arquivo));
    arquivo.FieldByName("ARQUIVO").SalvaEmArquivo(
        korva::CaminhoLocal(pasta.arquivo("FINANCEIRO.EXE.ZIP")));
    EXPECT_EQ(pasta.le("FINANCEIRO.EXE.ZIP"),
              QByteArray::fromHex("504B050600000000000000000000000000000000"));
    // A successful listing and download shows nothing to the user.
    EXPECT_TRUE(mensagens.isEmpty());
}

// Each generic query method closes its own dataset, and no other, and gives it the text; the
// dataset then reads what the new text selects.
TEST_F(DMServerTest, ConsultasGenericasFechamSoSeuDataSetEDefinemOTexto) {
    // Each case pairs a query method with the dataset member it should reprogram. Pointers to
    // members let one loop cover all fifteen pairs.
    const struct {
        const char *nome;
        void (TDMServer::*metodo)(const QString &);
        TSQLDataSet TDMServer::*dataSet;
    } casos[] = {
        {"ConsultaSQL", &TDMServer::ConsultaSQL, &TDMServer::SQLDSConsulta},
        {"ConsultaSQL1", &TDMServer::ConsultaSQL1, &TDMServer::SQLDSConsulta1},
        {"ConsultaSQL2", &TDMServer::ConsultaSQL2, &TDMServer::SQLDSConsulta2},
        {"ConsultaSQL3", &TDMServer::ConsultaSQL3, &TDMServer::SQLDSConsulta3},
        {"ConsultaSQL4", &TDMServer::ConsultaSQL4, &TDMServer::SQLDSConsulta4},
        {"ConsultaSQL5", &TDMServer::ConsultaSQL5, &TDMServer::SQLDSConsulta5},
        {"ConsultaSQL6", &TDMServer::ConsultaSQL6, &TDMServer::SQLDSConsulta6},
        {"ConsultaAgenda", &TDMServer::ConsultaAgenda, &TDMServer::SQLDSConsulta_Agenda},
        {"ConsultaNotificacao", &TDMServer::ConsultaNotificacao, &TDMServer::SQLDSNotificacao},
        {"ConsultaSQLCarregaObjeto", &TDMServer::ConsultaSQLCarregaObjeto,
         &TDMServer::SQLDS_CarregaObjeto},
        {"ConsultaSQLCarrega_Combo", &TDMServer::ConsultaSQLCarrega_Combo,
         &TDMServer::SQLDS_CarregaCombo},
        {"ConsultaSQLMetodoPadrao", &TDMServer::ConsultaSQLMetodoPadrao,
         &TDMServer::SQLDSConsultaPadrao},
        {"ConsultaSQLNivelSeguranca", &TDMServer::ConsultaSQLNivelSeguranca,
         &TDMServer::SQLDS_UC_NIVELSEGURANCA},
        {"ConsultaSQLUsuario", &TDMServer::ConsultaSQLUsuario, &TDMServer::SQLDS_UC_USUARIOS},
        {"GravaImagem", &TDMServer::GravaImagem, &TDMServer::SQLDSGravaImagem},
    };
    const QString antes = "SELECT NOMEMODULO FROM UC_MODULOS WHERE UC_IDMODULO = 1";
    const QString depois = "SELECT UCLOGIN FROM UC_USUARIOS WHERE UCIDUSER = 2";
    // Every dataset is opened first, so each later check can tell that one call closed only its
    // own dataset while the other fourteen stayed active.
    for (const auto &c : casos) {
        (modulo.get()->*c.metodo)(antes);
        (modulo.get()->*c.dataSet).Open();
    }
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        TSQLDataSet &dataSet = modulo.get()->*c.dataSet;
        ASSERT_TRUE(dataSet.Active());
        EXPECT_EQ(dataSet.Fields(0).AsString(), "Financeiro");

        (modulo.get()->*c.metodo)(depois);

        EXPECT_FALSE(dataSet.Active());
        EXPECT_EQ(dataSet.CommandText(), depois);
        // Every other case's dataset must still be active after this call.
        for (const auto &outro : casos)
            EXPECT_TRUE(&outro == &c || (modulo.get()->*outro.dataSet).Active()) << outro.nome;
        // Reopening reads login BIA of user 2, which shows the new text took effect and not the
        // old one.
        dataSet.Open();
        EXPECT_EQ(dataSet.Fields(0).AsString(), "BIA");
    }
    EXPECT_TRUE(mensagens.isEmpty());
}

// A failing open returns false and leaves the dataset closed. It shows exactly one message, which
// starts with 'Erro ocorrido:', carries the server's text naming the table and ends with the
// failing statement.
TEST_F(DMServerTest, OpenDatasetComTabelaInexistente) {
    TClientDataSet cds;
    cds.RemoteServer = &modulo->LocalConnectionCS;
    cds.ProviderName = "DSPConsulta";
    cds.CommandText = "SELECT * FROM NAO_EXISTE";
    EXPECT_FALSE(modulo->Open_Dataset(cds));
    EXPECT_FALSE(cds.Active());
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].numero.contains('0'));
    EXPECT_TRUE(mensagens[0].texto.startsWith("Erro ocorrido:\n"))
        << mensagens[0].texto.toStdString();
    EXPECT_TRUE(mensagens[0].texto.contains("NAO_EXISTE\n"));
    EXPECT_TRUE(mensagens[0].texto.contains("\nSELECT * FROM NAO_EXISTE"));
}

TEST_F(DMServerTest, VersaoDoModuloDataHoraServidorEEco) {
    // Unrelated text is placed in SQLDSConsulta2 first. The check after the lookup shows
    // RetornaUltimaVersaoModulo replaced that text.
    modulo->ConsultaSQL2("SELECT 1 FROM RDB$DATABASE");
    // Executable names match regardless of case, accented letters included ('ação.exe' finds
    // 'AÇÃO.EXE'). An unknown name, or one holding a quote, gives empty text.
    EXPECT_EQ(modulo->RetornaUltimaVersaoModulo("financeiro.exe"), "1.0.0.1");
    EXPECT_NE(modulo->SQLDSConsulta2.CommandText(), "SELECT 1 FROM RDB$DATABASE");
    EXPECT_EQ(modulo->RetornaUltimaVersaoModulo("ação.exe"), "2.0");
    EXPECT_EQ(modulo->RetornaUltimaVersaoModulo("NADA.EXE"), "");
    EXPECT_EQ(modulo->RetornaUltimaVersaoModulo("D'OESTE.EXE"), "");

    // The server time must lie within 120 seconds of local time, and the dataset that read it is
    // left closed.
    const QDateTime servidor = modulo->RetornaData_HoraServidor();
    EXPECT_LT(qAbs(servidor.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_FALSE(modulo->SQLDSConsulta_Data_Hora.Active());

    // Exactly 'Retorna Erro' echoes as empty text. The same text with a trailing space comes back
    // prefixed by an hh:mm:ss time.
    EXPECT_EQ(modulo->EchoString("Retorna Erro"), "");
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\dRetorna Erro $")
                    .match(modulo->EchoString("Retorna Erro "))
                    .hasMatch());
}

TEST_F(DMServerTest, VersaoDoServidorPeloGerenteDeServicos) {
    // Asks the service manager at localhost. The pattern wants a token ending in V3 and a version,
    // then 'Firebird 3', one more token and a final number.
    const QString versao = modulo->ObterVersaoServidor("localhost");
    EXPECT_TRUE(
        QRegularExpression("^\\S*V3\\.\\S+ Firebird 3\\S* \\S+ \\d+$").match(versao).hasMatch())
        << versao.toStdString();
}

TEST_F(DMServerTest, Configuracao) {
    // Writing the same machine, identifier and parameter twice keeps one row holding the last
    // content, with its quote intact.
    EXPECT_TRUE(modulo->GravaConfiguracao("PC1", "IMP", "PORTA", "LPT1"));
    EXPECT_TRUE(modulo->GravaConfiguracao("PC1", "IMP", "PORTA", "D'Ávila"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONFIGURACAO WHERE MAQUINA = 'PC1'"), "1");
    EXPECT_EQ(modulo->RetornaConteudoConfiguracao("PC1", "IMP", "PORTA"), "D'Ávila");
    // Empty machine and identifier still find the content by parameter alone. A machine without
    // entries gives empty text, and all three empty raises EDatabaseError.
    EXPECT_EQ(modulo->RetornaConteudoConfiguracao("", "", "PORTA"), "D'Ávila");
    EXPECT_EQ(modulo->RetornaConteudoConfiguracao("PC2", "", ""), "");
    EXPECT_THROW(modulo->RetornaConteudoConfiguracao("", "", ""), EDatabaseError);

    // A value holding the script separator: the statement splits, the server refuses the first
    // piece, the dialog tells it, and the error travels on; nothing is written.
    EXPECT_THROW(modulo->GravaConfiguracao("PC3", "X", "Y", "a |#|@|*| b"), EDatabaseError);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].texto.startsWith(
        "Erro inesperado ao executar Script no banco.\nErro ao executar Script"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONFIGURACAO WHERE MAQUINA = 'PC3'"), "0");
}

TEST_F(DMServerTest, UsuariosELogin) {
    // An unknown user id gives empty text rather than an error.
    EXPECT_EQ(modulo->RetornaUserKORVA(2), "K2");
    EXPECT_EQ(modulo->RetornaUserKORVA(99), "");
    // With 'I', any existing login counts as a duplicate. With 'A', the user's own id (1 for ANA)
    // is excluded, while another id (2) still clashes. A quoted name that exists nowhere is no
    // duplicate.
    EXPECT_TRUE(modulo->NomeLoginDuplicado("I", "ANA", 1));
    EXPECT_FALSE(modulo->NomeLoginDuplicado("A", "ANA", 1));
    EXPECT_TRUE(modulo->NomeLoginDuplicado("A", "ANA", 2));
    EXPECT_FALSE(modulo->NomeLoginDuplicado("I", "O'NEIL", 1));
    // The code check behaves the same way: 'I' with K2 clashes, and 'E' for user 2, who owns K2,
    // does not.
    EXPECT_TRUE(modulo->CodLoginDuplicado("I", "K2", 2));
    EXPECT_FALSE(modulo->CodLoginDuplicado("E", "K2", 2));

    // Marking the seeded login '{L1}' fills its mark column, which was seeded NULL.
    EXPECT_TRUE(modulo->AtualizaMarcacaoLogin("{L1}"));
    EXPECT_NE(valor("SELECT UCDATAMARCACAO FROM UC_USERSLOGGED WHERE UCIDLOGON = '{L1}'"),
              "<NULL>");
}

// Any id that is not a plain integer within 32 bits is refused before anything is deleted: text
// trying to widen the WHERE, empty text, a decimal, letters and 99999999999. Both rows stay, then
// '5' removes only that user's row.
TEST_F(DMServerTest, PermissoesExtrasSoComNumeroInteiro) {
    banco->isql("INSERT INTO UC_PERMISSOESEX VALUES (5, 'FIN', 'FRM', 'BTN');\n"
                "INSERT INTO UC_PERMISSOESEX VALUES (6, 'FIN', 'FRM', 'BTN');");
    for (const char *recusado : {"5) OR (1=1", "", "5.0", "abc", "99999999999"})
        EXPECT_FALSE(modulo->ExcluiPermissoesEX(recusado, "FIN", "FRM", "BTN")) << recusado;
    EXPECT_EQ(valor("SELECT COUNT(*) FROM UC_PERMISSOESEX"), "2");
    EXPECT_TRUE(modulo->ExcluiPermissoesEX("5", "FIN", "FRM", "BTN"));
    EXPECT_EQ(valor("SELECT LIST(UCIDUSER) FROM UC_PERMISSOESEX"), "6");
}

TEST_F(DMServerTest, LiberacaoDeTransacao) {
    // Consecutive calls give consecutive numbers, n and then n + 1.
    const int numero = modulo->ProximaLiberacao();
    EXPECT_EQ(modulo->ProximaLiberacao(), numero + 1);
    EXPECT_TRUE(modulo->GeraSolicitacaoLiberacaoTransacao(numero, QDate(2021, 12, 25),
                                                          " TERMINAL-123456789-ABCDE", "Ana",
                                                          "Supervisor", "Desconto de 10%"));
    const QString onde = " FROM LIBERATRANSACAO WHERE CODLIBERACAO = " + QString::number(numero);
    EXPECT_EQ(valor("SELECT TERMINAL" + onde), "TERMINAL-123456789-"); // 20 characters, trimmed
    // The date is stored as 2021/12/25 text, the supervisor type as 'S' and the status as 'A'. The
    // registration code is empty text, not NULL, since concatenating a NULL would give NULL.
    EXPECT_EQ(valor("SELECT DATASOLICITACAO || '|' || TIPOSUPERVISOR || '|' || STATUS || '|' || "
                    "CODCADASTRO" +
                    onde),
              "2021/12/25|S|A|");
    // The date 1899-12-30 is stored as empty date text.
    EXPECT_TRUE(modulo->GeraSolicitacaoLiberacaoTransacao(numero + 1, QDate(1899, 12, 30), "T", "U",
                                                          "G", "x"));
    EXPECT_EQ(valor("SELECT '[' || DATASOLICITACAO || ']' FROM LIBERATRANSACAO WHERE CODLIBERACAO "
                    "= " +
                    QString::number(numero + 1)),
              "[]");

    // 99 'j', two spaces and 49 'k' make 150 characters. The first 100 of them are 99 'j' and one
    // space, and only the 99 'j' come back.
    const QString justificativa = QString(99, 'j') + "  " + QString(49, 'k');
    EXPECT_TRUE(modulo->GravaLiberacaoTransacao(numero, justificativa, "Supervisora Maria"));
    // Approval sets status 'L' and records the supervisor's name. EstornaTransacao then sets
    // status 'X'.
    EXPECT_EQ(valor("SELECT STATUS || SUPERVISOR" + onde), "LSupervisora Maria");
    EXPECT_EQ(valor("SELECT JUSTIFICATIVA" + onde), QString(99, 'j'));
    EXPECT_TRUE(modulo->EstornaTransacao(numero));
    EXPECT_EQ(valor("SELECT STATUS" + onde), "X");
}

TEST_F(DMServerTest, AuditoriaComNulos) {
    const QDateTime quando(QDate(2021, 12, 25), QTime(14, 5, 9));
    // A blank justification '  ' and supervisor 0 are stored as NULL. ' sim ' keeps its spaces and
    // 9 is stored. The quote in the information text survives, and the timestamp keeps its
    // seconds.
    EXPECT_TRUE(modulo->GravaAuditoriaTransacao("FAL", "CLIENTES", "1", "I", "PC1", "Info 'x'",
                                                "Adic", "  ", "FrmClientes", quando, 3, 0));
    EXPECT_TRUE(modulo->GravaAuditoriaTransacao("FAL", "CLIENTES", "2", "A", "PC1", "", "", " sim ",
                                                "FrmClientes", quando, 3, 9));
    EXPECT_EQ(valor("SELECT COALESCE(JUSTIFICATIVA, 'nulo') || '|' || COALESCE(UCIDUSER_SUP, -1) "
                    "|| '|' || INFORMACAO || '|' || DATAOPERACAO FROM UC_AUDITORIA WHERE CHAVE = "
                    "'1'"),
              "nulo|-1|Info 'x'|2021-12-25 14:05:09.0000");
    EXPECT_EQ(valor("SELECT '[' || JUSTIFICATIVA || ']' || UCIDUSER_SUP FROM UC_AUDITORIA WHERE "
                    "CHAVE = '2'"),
              "[ sim ]9");
    // The two entries receive distinct audit ids.
    EXPECT_EQ(valor("SELECT COUNT(DISTINCT ID_AUDITORIA) FROM UC_AUDITORIA"), "2");
}

TEST_F(DMServerTest, ValorDeGenerator) {
    // The value returned is the one after the increment: the new sequence plus 5 gives 5. Names
    // match regardless of case, so 'gen_teste' plus 1 gives 6.
    EXPECT_EQ(modulo->RetornaValorGenerator("GEN_TESTE", 5), 5);
    EXPECT_EQ(modulo->RetornaValorGenerator("gen_teste", 1), 6);
    // CLIENTES has no sequence, so the value comes from its CODIGOS row through the procedure: 100
    // + 2 = 102.
    EXPECT_EQ(modulo->RetornaValorGenerator("CLIENTES", 2), 102);
    // Not an identifier: only the procedure sees it, as a quoted text.
    EXPECT_EQ(modulo->RetornaValorGenerator("CONTA CORRENTE", 1), 11);
    // Text trying to extend the statement returns 0, as does an unknown name. Each call shows a
    // box, and the second says the name does not exist, titled KORVA with only an OK button.
    EXPECT_EQ(modulo->RetornaValorGenerator("GEN_TESTE, 1) FROM RDB$DATABASE --", 1), 0);
    EXPECT_EQ(modulo->RetornaValorGenerator("NAO_EXISTE", 1), 0);
    const auto caixas = gravadora.chamadas(Tipo::Mensagem);
    ASSERT_EQ(caixas.size(), 2);
    EXPECT_EQ(caixas[1].texto, "Generator não existe no banco de dados: NAO_EXISTE");
    EXPECT_EQ(caixas[1].titulo, "KORVA");
    EXPECT_EQ(caixas[1].estilo, korva::MB_OK);
    // The generator dataset is left closed, and GEN_TESTE moved only by the two valid calls: 5 + 1
    // = 6.
    EXPECT_FALSE(modulo->SQLDSGenerator.Active());
    EXPECT_EQ(valor("SELECT GEN_ID(GEN_TESTE, 0) FROM RDB$DATABASE"), "6");
}

TEST_F(DMServerTest, SemaforoPorComputador) {
    // All steps act on the one 'FECHAMENTO' lock, so each reply depends on the steps before it.
    // PC1 takes the lock twice, and PC2 is refused and sees PC1 as holder. PC2 cannot release it,
    // PC1 releases and then finds it free, PC2 takes it, and an unknown operation answers
    // 'INVALIDA'.
    const struct {
        const char *operacao, *computador, *resposta;
    } passos[] = {
        {"CONSULTA", "PC1", "LIVRE"}, {"PEGA", "PC1", "OK"},      {"PEGA", "PC1", "OK"},
        {"PEGA", "PC2", "OCUPADO"},   {"CONSULTA", "PC2", "PC1"}, {"LIBERA", "PC2", "OCUPADO"},
        {"LIBERA", "PC1", "OK"},      {"LIBERA", "PC1", "LIVRE"}, {"PEGA", "PC2", "OK"},
        {"SALTA", "PC2", "INVALIDA"},
    };
    for (const auto &passo : passos)
        EXPECT_EQ(modulo->SinalizaSemaforo(passo.operacao, passo.computador, "FECHAMENTO"),
                  passo.resposta)
            << passo.operacao << ' ' << passo.computador;
    // The row left behind names the last holder, PC2.
    EXPECT_EQ(valor("SELECT COMPUTADOR FROM SEMAFORO WHERE TIPO = 'FECHAMENTO'"), "PC2");
}

TEST_F(DMServerTest, RegrasDeIpECidades) {
    // An address without a rule is allowed, 'L' allows, 'B' blocks, and the unknown letter 'X'
    // blocks as well.
    EXPECT_TRUE(modulo->IP_AcessoLiberado("10.9.9.9"));
    EXPECT_TRUE(modulo->IP_AcessoLiberado("10.0.0.1"));
    EXPECT_FALSE(modulo->IP_AcessoLiberado("10.0.0.2"));
    EXPECT_FALSE(modulo->IP_AcessoLiberado("10.0.0.3"));
    // The city lookup ignores case and accents but needs the state to match: 'Sao Paulo' finds the
    // seeded code, while RJ gives 0.
    EXPECT_EQ(modulo->RetornaCodigoCidade("são paulo", "sp"), 3550308);
    EXPECT_EQ(modulo->RetornaCodigoCidade("Sao Paulo", "SP"), 3550308);
    EXPECT_EQ(modulo->RetornaCodigoCidade("São Paulo", "RJ"), 0);
}

// Beyond 2^31 the value is reported as what it is; the fallback does not run, so the
// generator moves once.
TEST_F(DMServerTest, GeneratorAlemDe32Bits) {
    // Restarting at 2147483646 makes the first +1 return 2147483647, the largest signed 32-bit
    // value. The next call reaches 2147483648, which does not fit, so 0 returns and one box names
    // the sequence and that value.
    leitura.ExecuteDirect("CREATE SEQUENCE GEN_GRANDE");
    leitura.ExecuteDirect("ALTER SEQUENCE GEN_GRANDE RESTART WITH 2147483646");
    EXPECT_EQ(modulo->RetornaValorGenerator("GEN_GRANDE", 1), 2147483647);
    EXPECT_EQ(modulo->RetornaValorGenerator("GEN_GRANDE", 1), 0);
    const auto caixas = gravadora.chamadas(Tipo::Mensagem);
    ASSERT_EQ(caixas.size(), 1);
    EXPECT_TRUE(caixas[0].texto.contains("GEN_GRANDE")) << caixas[0].texto.toStdString();
    EXPECT_TRUE(caixas[0].texto.contains("2147483648")) << caixas[0].texto.toStdString();
    EXPECT_FALSE(caixas[0].texto.contains(QString::fromUtf8("não existe")));
    // The sequence stands at 2147483648, so the failing call moved it exactly once.
    EXPECT_EQ(valor("SELECT GEN_ID(GEN_GRANDE, 0) FROM RDB$DATABASE"), "2147483648");

    // Another failure than an unknown name tells its own cause.
    modulo->SQLConnectionServer.Close();
    // With the server connection closed, the call returns 0 and its box says the connection is not
    // open.
    EXPECT_EQ(modulo->RetornaValorGenerator("GEN_TESTE", 1), 0);
    const auto depois = gravadora.chamadas(Tipo::Mensagem);
    ASSERT_EQ(depois.size(), 2);
    EXPECT_TRUE(depois[1].texto.contains(QString::fromUtf8("não está aberta")))
        << depois[1].texto.toStdString();
}

// With the connection closed the write dialog tells that, not an earlier error.
TEST_F(DMServerTest, EscritaComConexaoFechadaMostraACausaReal) {
    // The first script fails on an unknown table and produces message 0. Message 1 comes from the
    // write on the closed connection.
    EXPECT_THROW(
        modulo->DMS_ExecutaScriptNoBanco("INSERT INTO TABELA_INEXISTENTE VALUES (1)", true),
        EDatabaseError);
    modulo->SQLConnectionServer.Close();
    EXPECT_THROW(modulo->GravaConfiguracao("M", "I", "P", "C"), EDatabaseError);
    ASSERT_EQ(mensagens.size(), 2);
    EXPECT_TRUE(mensagens[1].texto.contains(QString::fromUtf8("não está aberta")))
        << mensagens[1].texto.toStdString();
    EXPECT_FALSE(mensagens[1].texto.contains("TABELA_INEXISTENTE"))
        << mensagens[1].texto.toStdString();
}

// A Windows-1252 character typed by the user: the dialog names it and the field, and the
// entry is not written.
TEST_F(DMServerTest, ConfiguracaoComCaractereForaDoLatin1NaoEGravada) {
    // The value holds '€', a dash and curly quotes. The message must quote '€' and name the field
    // CONTEUDO, and no row is written.
    EXPECT_THROW(modulo->GravaConfiguracao("M", "I", "EURO", QString::fromUtf8("R€ 10 – “ok”")),
                 EDatabaseError);
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].texto.contains(QString::fromUtf8("'€'")))
        << mensagens[0].texto.toStdString();
    EXPECT_TRUE(mensagens[0].texto.contains("campo CONTEUDO")) << mensagens[0].texto.toStdString();
    EXPECT_EQ(valor("SELECT COUNT(*) FROM CONFIGURACAO WHERE PARAMETRO = 'EURO'"), "0");
}

TEST_F(DMServerTest, ScriptsPeloModulo) {
    // Pieces split on ' |#|@|*| ' run as separate statements and return 'OK'. S1 and S2 then sum
    // to 1 + 2 = 3.
    EXPECT_EQ(
        modulo->DMS_ExecutaScriptNoBanco(
            "INSERT INTO CODIGOS VALUES ('S1', 1) |#|@|*| INSERT INTO CODIGOS VALUES ('S2', 2)",
            true),
        "OK");
    EXPECT_EQ(valor("SELECT SUM(VALOR) FROM CODIGOS WHERE NOME STARTING WITH 'S'"), "3");
    // A script that is only the separator fails. Here the error comes back as returned text, whose
    // first 42 characters are the sentence checked, and exactly one message is shown.
    EXPECT_EQ(modulo->DMS_ExecutaScriptNoBanco(" |#|@|*| ", true).left(42),
              "Erro ao executar Script no banco de dados.");
    EXPECT_EQ(mensagens.size(), 1);
}

} // namespace
