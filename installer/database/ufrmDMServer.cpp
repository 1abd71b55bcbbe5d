/*
 * Runs the installer's database work over one Firebird connection and a fixed set of named
 * datasets tied to it. Most reads go through AbreConsulta (close, set text, open), copy the one
 * value wanted and close the dataset again, so shared datasets such as SQLDSConsulta2 serve call
 * after call. Writes build one statement text with each value quoted by Aspas and go through
 * Grava, which counts only the script result "OK" as success. Setters such as ConsultaSQL only
 * swap a dataset's statement and leave the opening to others. The global DMServer is cleared when
 * the instance it points at is destroyed.
 */
#include "installer/database/ufrmDMServer.h"

#include "installer/database/DicaFalhaBanco.h"
#include "installer/database/FormatoDataBanco.h"
#include "installer/database/untFirebird.h"
#include "installer/database/untTransacoesBancoDados.h"

#include "shared/ui/Informacao.h"
#include "shared/ui/untLib_Mensagem.h"

#include "platform/Aplicacao.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/LogDados.h"
#include "platform/dados/TIBServerProperties.h"

#include <QRegularExpression>

#include <climits>

namespace korva::instalador {

// The destructor resets this only when it points at the instance being destroyed, so tearing down
// any other instance leaves it unchanged.
TDMServer *DMServer = nullptr;

namespace {

// Options given to each of the nineteen providers built in the constructor.
constexpr unsigned kOpcoesProvedor = poAllowCommandText | poUseQuoteChar;

// A text value written into a statement: in single quotes, inner quotes doubled.
QString Aspas(const QString &texto) {
    QString dobrado = texto;
    // Doubling keeps a quote inside the value from ending the literal: it's becomes 'it''s'.
    dobrado.replace('\'', "''");
    return '\'' + dobrado + '\'';
}

// The first n characters, trimmed of blanks and control characters at both ends.
QString Recorta(const QString &texto, int n) {
    QString parte = texto.left(n);
    qsizetype inicio = 0, fim = parte.size();
    // Any character at or below the space code counts as blank, so tabs and line breaks are
    // trimmed too. The cut comes before the trim, so leading blanks use up part of n: n = 5 on "
    // ab  cd" takes "  ab " and returns "ab". An all-blank prefix gives an empty text.
    while (inicio < fim && parte[inicio].unicode() <= ' ')
        ++inicio;
    while (fim > inicio && parte[fim - 1].unicode() <= ' ')
        --fim;
    return parte.mid(inicio, fim - inicio);
}

// Default statement of SQLDSConsulta5, set in the constructor; ConsultaSQL5 replaces it.
const QString kConsulta5 =
    "SELECT M.ID_MOVIMENTO, M.DATA, M.HORA_LANCOU, TJ.CODIGO_ATO, TJ.DESCRICAORESUMO, S.NUMERO, "
    "R.TIPO_ETIQUETA, E.NOME, M.COMPUTADOR\r\n"
    "FROM ATOS_MOVIMENTO M JOIN ATOS_MOV_REG R ON (M.ID_MOVIMENTO = R.ID_MOVIMENTO)\r\n"
    "JOIN ATOS_TJ TJ ON (M.ID_ATO = TJ.ID_ATO)\r\n"
    "JOIN ESCREVENTE E ON (M.CODESCREVENTE = E.CODESCREVENTE)\r\n"
    "LEFT JOIN SELO_MOVIMENTO SM ON (M.ID_MOVIMENTO = SM.ID_MOVIMENTO)\r\n"
    "LEFT JOIN SELO_ESTOQUE S ON (SM.ID_SELO = S.ID_SELO)";

// The generator routine's last resort: a plain message box, and 0.
int AvisaGenerator(const QString &texto) {
    // Every caller of this gets 0 back for the failure it reports.
    korva::Application().MessageBox(texto, korva::TituloPrograma, korva::MB_OK);
    return 0;
}

} // namespace

// Each provider is bound by name to its dataset before the body runs. The body then sets up the
// driver, ties every dataset to the one connection, gives some of them fixed statements and
// parameters, and registers the providers. It calls DSServerModuleCreate last, because that step
// needs the connection's driver settings already in place.
TDMServer::TDMServer(QObject *dono)
    : QObject(dono), DSPConsulta("DSPConsulta", SQLDSConsulta, kOpcoesProvedor),
      DSPConsulta1("DSPConsulta1", SQLDSConsulta1, kOpcoesProvedor),
      DSPConsulta2("DSPConsulta2", SQLDSConsulta2, kOpcoesProvedor),
      DSPConsulta3("DSPConsulta3", SQLDSConsulta3, kOpcoesProvedor),
      DSPConsulta4("DSPConsulta4", SQLDSConsulta4, kOpcoesProvedor),
      DSPConsulta5("DSPConsulta5", SQLDSConsulta5, kOpcoesProvedor),
      DSPConsulta6("DSPConsulta6", SQLDSConsulta6, kOpcoesProvedor),
      DSPConsultaF7("DSPConsultaF7", SQLDSConsultaF7, kOpcoesProvedor),
      DSPGenerator("DSPGenerator", SQLDSGenerator, kOpcoesProvedor),
      DSPCarregaCombo("DSPCarregaCombo", SQLDS_CarregaCombo, kOpcoesProvedor),
      DSPConsultaPadrao("DSPConsultaPadrao", SQLDSConsultaPadrao, kOpcoesProvedor),
      DSPCarregaObjeto("DSPCarregaObjeto", SQLDS_CarregaObjeto, kOpcoesProvedor),
      DSP_UC_USUARIOS("DSP_UC_USUARIOS", SQLDS_UC_USUARIOS, kOpcoesProvedor),
      DSP_UC_NIVELSEGURANCA("DSP_UC_NIVELSEGURANCA", SQLDS_UC_NIVELSEGURANCA, kOpcoesProvedor),
      DSPSinalizaSemaforo("DSPSinalizaSemaforo", SQLDSSinalizaSemaforo, kOpcoesProvedor),
      DSPNotificacao("DSPNotificacao", SQLDSNotificacao, kOpcoesProvedor),
      DSPConsulta_Data_Hora("DSPConsulta_Data_Hora", SQLDSConsulta_Data_Hora, kOpcoesProvedor),
      DSPConsulta_Agenda("DSPConsulta_Agenda", SQLDSConsulta_Agenda, kOpcoesProvedor),
      DSPGravaImagem("DSPGravaImagem", SQLDSGravaImagem, kOpcoesProvedor) {
    setObjectName("DMServer");
    // Driver name, driver entry function and client libraries the connection loads. With
    // LoginPrompt off, connecting does not stop to ask for credentials.
    SQLConnectionServer.DriverName = "Firebird";
    SQLConnectionServer.GetDriverFunc = "getSQLDriverINTERBASE";
    SQLConnectionServer.LibraryName = "dbxfb.dll";
    SQLConnectionServer.VendorLib = "fbclient.dll";
    SQLConnectionServer.LoginPrompt = false;

    // Pairs each dataset with its object name, so that one loop gives all of them the same
    // connection, command type and blob limit. SQLDSRestricao_IP and SQLDSProximaLiberacao are set
    // up here even though no provider is built for them.
    const struct {
        TSQLDataSet &dataSet;
        const char *nome;
    } conjuntos[] = {{SQLDSConsulta, "SQLDSConsulta"},
                     {SQLDSConsulta1, "SQLDSConsulta1"},
                     {SQLDSConsulta2, "SQLDSConsulta2"},
                     {SQLDSConsulta3, "SQLDSConsulta3"},
                     {SQLDSConsulta4, "SQLDSConsulta4"},
                     {SQLDSConsulta5, "SQLDSConsulta5"},
                     {SQLDSConsulta6, "SQLDSConsulta6"},
                     {SQLDSConsultaF7, "SQLDSConsultaF7"},
                     {SQLDSGenerator, "SQLDSGenerator"},
                     {SQLDS_CarregaCombo, "SQLDS_CarregaCombo"},
                     {SQLDSConsultaPadrao, "SQLDSConsultaPadrao"},
                     {SQLDS_CarregaObjeto, "SQLDS_CarregaObjeto"},
                     {SQLDS_UC_USUARIOS, "SQLDS_UC_USUARIOS"},
                     {SQLDS_UC_NIVELSEGURANCA, "SQLDS_UC_NIVELSEGURANCA"},
                     {SQLDSSinalizaSemaforo, "SQLDSSinalizaSemaforo"},
                     {SQLDSNotificacao, "SQLDSNotificacao"},
                     {SQLDSConsulta_Data_Hora, "SQLDSConsulta_Data_Hora"},
                     {SQLDSConsulta_Agenda, "SQLDSConsulta_Agenda"},
                     {SQLDSGravaImagem, "SQLDSGravaImagem"},
                     {SQLDSRestricao_IP, "SQLDSRestricao_IP"},
                     {SQLDSProximaLiberacao, "SQLDSProximaLiberacao"}};
    for (const auto &c : conjuntos) {
        c.dataSet.Name = c.nome;
        c.dataSet.SQLConnection = &SQLConnectionServer;
        c.dataSet.CommandType = "Dbx.SQL";
        c.dataSet.MaxBlobSize = -1;
    }
    SQLDSConsulta1.setCommandText("SELECT ID_CONTRATO_EXTRA, EXTRA, VALOR_INICIAL, DATA_INICIAL, "
                                  "VALOR_ATUAL, ID_CONTRATO FROM CONTRATO_EXTRA");
    SQLDSConsulta4.setCommandText(
        "SELECT NOME, CPF, CNPJ, TIPO, FUNCAO, LIVRO, FOLHA, TERMO, DATA, RESTRICAO "
        "FROM CONSULTA_CLIENTES('JOSE DA SILVA', '', '', 'N')");
    SQLDSConsulta5.setCommandText(kConsulta5);
    // Both generator reads later overwrite this text with one that carries the name and increment
    // inline, so these declared parameters are not filled by them.
    SQLDSGenerator.setCommandText("SELECT NOVO FROM GERACODIGO(:Generator, :Incremento)");
    SQLDSGenerator.Params.Add("Generator", TFieldType::ftString);
    SQLDSGenerator.Params.Add("Incremento", TFieldType::ftInteger);
    SQLDSSinalizaSemaforo.setCommandText(
        "SELECT RETORNO FROM SP_SEMAFORO(:OPERACAO, :Computador, :Tipo)");
    // SinalizaSemaforo also replaces this text with quoted inline values, and these three
    // parameters are declared without a type.
    SQLDSSinalizaSemaforo.Params.Add("OPERACAO");
    SQLDSSinalizaSemaforo.Params.Add("Computador");
    SQLDSSinalizaSemaforo.Params.Add("Tipo");
    // Closing the notification dataset calls SQLDSNotificacaoAfterClose, whose body is empty, so
    // closing it has no further effect.
    SQLDSNotificacao.AfterClose = [this](TSQLDataSet &d) { SQLDSNotificacaoAfterClose(d); };
    SQLDSConsulta_Data_Hora.setCommandText(
        "SELECT CURRENT_TIMESTAMP AS DATA_HORA FROM RDB$DATABASE");
    SQLDSProximaLiberacao.setCommandText("SELECT NOVO FROM PROXLIBERACAO(1)");

    // Registers the providers with the local connection. SQLDSRestricao_IP and
    // SQLDSProximaLiberacao are not registered and are used through this class's own methods.
    for (TDataSetProvider *provedor :
         {&DSPConsulta, &DSPConsulta1, &DSPConsulta2, &DSPConsulta3, &DSPConsulta4, &DSPConsulta5,
          &DSPConsulta6, &DSPConsultaF7, &DSPGenerator, &DSPCarregaCombo, &DSPConsultaPadrao,
          &DSPCarregaObjeto, &DSP_UC_USUARIOS, &DSP_UC_NIVELSEGURANCA, &DSPSinalizaSemaforo,
          &DSPNotificacao, &DSPConsulta_Data_Hora, &DSPConsulta_Agenda, &DSPGravaImagem})
        LocalConnectionCS.RegistraProvedor(*provedor);
    // The check reads SQLConnectionServer each time it runs, so it reports the connection as it
    // stands then, not as it stood at construction.
    LocalConnectionCS.setVerificaConexao([this] { return SQLConnectionServer.Connected(); });

    DSServerModuleCreate();
}

TDMServer::~TDMServer() {
    DSServerModuleDestroy();
    if (DMServer == this)
        DMServer = nullptr;
}

// Starts from a closed connection and connects only when the global gv_Database holds an attach
// string. With gv_Database empty, the object is built with the connection left closed.
void TDMServer::DSServerModuleCreate() {
    SQLConnectionServer.setConnected(false);
    if (!gv_Database.isEmpty())
        TFirebird::CriaConexao(SQLConnectionServer, "ISO8859_1", false, QString(), true);
}

void TDMServer::DSServerModuleDestroy() {}

void TDMServer::SQLDSNotificacaoAfterClose(TSQLDataSet &) {}

// --- Generic query methods ----------------------------------------------------------------

void TDMServer::ConsultaSQL(const QString &p_Sql) {
    // Each of these setters closes its dataset before swapping the statement, so no result of the
    // old text stays open under the new one. None of them opens the dataset.
    SQLDSConsulta.Close();
    SQLDSConsulta.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL1(const QString &p_Sql) {
    SQLDSConsulta1.Close();
    SQLDSConsulta1.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL2(const QString &p_Sql) {
    SQLDSConsulta2.Close();
    SQLDSConsulta2.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL3(const QString &p_Sql) {
    SQLDSConsulta3.Close();
    SQLDSConsulta3.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL4(const QString &p_Sql) {
    SQLDSConsulta4.Close();
    SQLDSConsulta4.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL5(const QString &p_Sql) {
    SQLDSConsulta5.Close();
    SQLDSConsulta5.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQL6(const QString &p_Sql) {
    SQLDSConsulta6.Close();
    SQLDSConsulta6.setCommandText(p_Sql);
}
void TDMServer::ConsultaAgenda(const QString &p_Sql) {
    SQLDSConsulta_Agenda.Close();
    SQLDSConsulta_Agenda.setCommandText(p_Sql);
}
void TDMServer::ConsultaNotificacao(const QString &p_Sql) {
    SQLDSNotificacao.Close();
    SQLDSNotificacao.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQLCarregaObjeto(const QString &p_Sql) {
    SQLDS_CarregaObjeto.Close();
    SQLDS_CarregaObjeto.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQLCarrega_Combo(const QString &p_Sql) {
    SQLDS_CarregaCombo.Close();
    SQLDS_CarregaCombo.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQLMetodoPadrao(const QString &p_Sql) {
    SQLDSConsultaPadrao.Close();
    SQLDSConsultaPadrao.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQLNivelSeguranca(const QString &p_Sql) {
    SQLDS_UC_NIVELSEGURANCA.Close();
    SQLDS_UC_NIVELSEGURANCA.setCommandText(p_Sql);
}
void TDMServer::ConsultaSQLUsuario(const QString &p_Sql) {
    SQLDS_UC_USUARIOS.Close();
    SQLDS_UC_USUARIOS.setCommandText(p_Sql);
}
void TDMServer::GravaImagem(const QString &p_Sql) {
    SQLDSGravaImagem.Close();
    SQLDSGravaImagem.setCommandText(p_Sql);
}

// --- Client datasets and information ------------------------------------------------------

bool TDMServer::Open_Dataset(TClientDataSet &p_CDS) {
    // Reopens the client dataset so that it reflects its current statement. A database error is
    // logged and then shown with its message, the statement and a hint from DicaFalhaBanco, and
    // the method returns false. Any other exception is shown and rethrown, so callers see false
    // only for database errors.
    try {
        if (p_CDS.Active())
            p_CDS.Close();
        p_CDS.Open();
        return true;
    } catch (const EDatabaseError &erro) {
        qCWarning(logDados) << "Falha ao abrir" << p_CDS.objectName() << ':' << erro.detalhe();
        ExibeMensagem(0,
                      ComDica("Erro ocorrido:\r\n" + erro.mensagem() + "\r\n" + p_CDS.CommandText,
                              DicaFalhaBanco(erro, gv_Database)),
                      16);
        return false;
    } catch (...) {
        ExibeMensagem(0, "Erro abrir CDS: \r\n" + p_CDS.CommandText, 16);
        throw;
    }
}

// The close, set text, open sequence shared by the reads. If Open throws, the dataset keeps the
// new text and the exception goes to the caller.
void TDMServer::AbreConsulta(TSQLDataSet &dataSet, const QString &sql) {
    dataSet.Close();
    dataSet.setCommandText(sql);
    dataSet.Open();
}

// Takes the timestamp from the server rather than this machine, so stamps written with it follow
// the server clock. The close before opening makes every call run a fresh query.
QDateTime TDMServer::RetornaData_HoraServidor() {
    SQLDSConsulta_Data_Hora.Close();
    SQLDSConsulta_Data_Hora.Open();
    const QDateTime agora = SQLDSConsulta_Data_Hora.FieldByName("DATA_HORA").AsDateTime();
    SQLDSConsulta_Data_Hora.Close();
    return agora;
}

QString TDMServer::RetornaUltimaVersaoModulo(const QString &p_NomeExecutavel) {
    AbreConsulta(SQLDSConsulta2,
                 "SELECT V.VERSAO FROM UC_VERSAO V JOIN UC_MODULOS M ON (V.UC_IDMODULO = "
                 "M.UC_IDMODULO) WHERE M.NOMEEXECUTAVEL = " +
                     Aspas(p_NomeExecutavel.toUpper()));
    // An unknown executable gives an empty text. The name is upper-cased before the comparison,
    // and when several rows match, the first row the server returns is taken.
    const QString versao =
        SQLDSConsulta2.IsEmpty() ? QString() : SQLDSConsulta2.FieldByName("VERSAO").AsString();
    SQLDSConsulta2.Close();
    return versao;
}

// Opens a services connection with the administrator credentials and returns server version,
// implementation and service version joined by spaces. When fetching fails, the service is
// deactivated before the exception goes on, so it is closed on both paths.
QString TDMServer::ObterVersaoServidor(const QString &Servidor) {
    TIBServerProperties servico;
    servico.ServerName = Servidor;
    servico.LoginPrompt = false;
    servico.Params.Add(QString("user_name=%1").arg(TSQLConnection::UsuarioAdministrador()));
    servico.Params.Add(QString("password=%1").arg(TSQLConnection::SenhaAdministrador()));
    servico.setActive(true);
    servico.Options |= TIBServerProperties::Version;
    try {
        servico.FetchVersionInfo();
    } catch (...) {
        servico.setActive(false);
        throw;
    }
    const auto &versao = servico.VersionInfo();
    const QString texto = QString("%1 %2 %3")
                              .arg(versao.ServerVersion, versao.ServerImplementation)
                              .arg(versao.ServiceVersion);
    servico.setActive(false);
    return texto;
}

// Echoes the value after the current local time, for example "14:05:09abc" for "abc". The exact
// text "Retorna Erro" gives an empty text instead.
QString TDMServer::EchoString(const QString &Value) {
    if (Value == "Retorna Erro")
        return QString();
    return HoraLonga(QTime::currentTime()) + Value;
}

// --- Business reads and writes ------------------------------------------------------------

QString TDMServer::DMS_ExecutaScriptNoBanco(const QString &p_AScript, bool p_TimmerThread) {
    QString resultado;
    // The helper fills resultado, and anything other than "OK" is shown to the person. This
    // happens on the normal path and also when the helper throws, before the exception is
    // rethrown.
    auto avisa = [&] {
        if (resultado != "OK")
            ExibeMensagem(0, "Erro inesperado ao executar Script no banco.\r\n" + resultado, 16);
    };
    try {
        TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer,
                                                        p_TimmerThread, resultado);
    } catch (...) {
        avisa();
        throw;
    }
    avisa();
    return resultado;
}

QString TDMServer::DMS_ExecutaScriptNoBanco(const QString &p_AScript,
                                            const QList<TSQLDataSet *> &p_ObjListSQLDataSet,
                                            bool p_TimmerThread) {
    // This overload returns the helper's text directly and shows no message, so the caller judges
    // the result.
    return TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(p_AScript, SQLConnectionServer,
                                                           p_ObjListSQLDataSet, p_TimmerThread);
}

bool TDMServer::Grava(const QString &comando) {
    // Every write below goes through here. It passes true as p_TimmerThread, and success means the
    // script result was exactly "OK"; any other result has already been shown to the person.
    return DMS_ExecutaScriptNoBanco(comando, true) == "OK";
}

QString TDMServer::RetornaConteudoConfiguracao(const QString &p_Maquina,
                                               const QString &p_Identificador,
                                               const QString &p_Parametro) {
    // The WHERE clause is built from the non-empty filters joined by AND. For example, machine
    // PC1, an empty identifier and parameter X give MAQUINA = 'PC1' AND PARAMETRO = 'X'. FIRST 1
    // keeps only one row when several match.
    QString condicao, juncao;
    if (!p_Maquina.isEmpty()) {
        condicao = " MAQUINA = " + Aspas(p_Maquina);
        juncao = " AND ";
    }
    if (!p_Identificador.isEmpty()) {
        condicao += juncao + "IDENTIFICADOR = " + Aspas(p_Identificador);
        juncao = " AND ";
    }
    if (!p_Parametro.isEmpty())
        condicao += juncao + "PARAMETRO = " + Aspas(p_Parametro);
    AbreConsulta(SQLDSConsulta2, "SELECT FIRST 1 CONTEUDO FROM CONFIGURACAO WHERE " + condicao);
    const QString conteudo =
        SQLDSConsulta2.IsEmpty() ? QString() : SQLDSConsulta2.FieldByName("CONTEUDO").AsString();
    SQLDSConsulta2.Close();
    return conteudo;
}

bool TDMServer::GravaConfiguracao(const QString &p_Maquina, const QString &p_Identificador,
                                  const QString &p_Parametro, const QString &p_Conteudo) {
    // UPDATE OR INSERT with MATCHING treats the three keys as one identity: an existing row with
    // the same machine, identifier and parameter gets the new content, and otherwise a row is
    // added. Empty arguments are written as empty texts, not NULL.
    return Grava("UPDATE OR INSERT INTO CONFIGURACAO ( MAQUINA, IDENTIFICADOR, PARAMETRO, "
                 "CONTEUDO) VALUES (" +
                 Aspas(p_Maquina) + ", " + Aspas(p_Identificador) + ", " + Aspas(p_Parametro) +
                 ", " + Aspas(p_Conteudo) + ") MATCHING (MAQUINA, IDENTIFICADOR, PARAMETRO)");
}

QString TDMServer::RetornaUserKORVA(int p_UserID) {
    AbreConsulta(SQLDSConsulta2,
                 "SELECT UCIDKORVA FROM UC_USUARIOS WHERE UCIDUSER = " + QString::number(p_UserID));
    // An unknown user id gives an empty text.
    const QString usuario =
        SQLDSConsulta2.IsEmpty() ? QString() : SQLDSConsulta2.FieldByName("UCIDKORVA").AsString();
    SQLDSConsulta2.Close();
    return usuario;
}

namespace {

bool ContaDuplicados(TSQLDataSet &dataSet) {
    // An empty result also counts as a duplicate, so the check answers yes unless a count of 0 is
    // read. For example, count 0 gives false and count 1 gives true. The dataset is closed before
    // returning.
    const bool duplicado = dataSet.IsEmpty() || dataSet.FieldByName("COUNT").AsInteger() > 0;
    dataSet.Close();
    return duplicado;
}

QString OutroUsuario(const QString &p_Operacao, int p_UCIDUSER) {
    // Operation "I" adds no exclusion. Any other operation leaves out the user's own row, so a
    // user being edited does not find its own login or code as a duplicate.
    return p_Operacao == "I" ? QString() : " AND UCIDUSER <> " + QString::number(p_UCIDUSER);
}

} // namespace

bool TDMServer::NomeLoginDuplicado(const QString &p_Operacao, const QString &p_Login,
                                   int p_UCIDUSER) {
    AbreConsulta(SQLDSConsulta3, "SELECT COUNT(*) FROM UC_USUARIOS  WHERE UCLOGIN = " +
                                     Aspas(p_Login) + OutroUsuario(p_Operacao, p_UCIDUSER));
    return ContaDuplicados(SQLDSConsulta3);
}

bool TDMServer::CodLoginDuplicado(const QString &p_Operacao, const QString &p_UCIDKorva,
                                  int p_UCIDUSER) {
    AbreConsulta(SQLDSConsulta3, "SELECT COUNT(*) FROM UC_USUARIOS  WHERE UCIDKORVA = " +
                                     Aspas(p_UCIDKorva) + OutroUsuario(p_Operacao, p_UCIDUSER));
    return ContaDuplicados(SQLDSConsulta3);
}

bool TDMServer::AtualizaMarcacaoLogin(const QString &p_UCIDLogin) {
    const QDateTime agora = RetornaData_HoraServidor();
    return Grava("UPDATE UC_USERSLOGGED SET UCDATAMARCACAO = " +
                 Aspas(DataHoraFormatoBanco(agora)) + " WHERE UCIDLOGON = " + Aspas(p_UCIDLogin));
}

bool TDMServer::ExcluiPermissoesEX(const QString &p_UCIDUser, const QString &p_Modulo,
                                   const QString &p_UCFormulario, const QString &p_UCComponente) {
    // The user id goes into the statement unquoted, so it must match an optional sign and 1 to 10
    // digits and then parse as an int. For example, "9999999999" passes the pattern but fails
    // toInt, so the call is logged and refused.
    static const QRegularExpression inteiro("^[+-]?[0-9]{1,10}$");
    bool ok = inteiro.match(p_UCIDUser).hasMatch();
    if (ok)
        p_UCIDUser.toInt(&ok);
    if (!ok) {
        qCWarning(logDados) << "ExcluiPermissoesEX recusado: o número do usuário não é um inteiro";
        return false;
    }
    return Grava(
        QString("DELETE FROM UC_PERMISSOESEX WHERE (UCIDUSER = %1) AND (UCMODULO = %2) "
                "AND (UCFORMULARIO = %3) AND (UCCOMPONENTE = %4);")
            .arg(p_UCIDUser, Aspas(p_Modulo), Aspas(p_UCFormulario), Aspas(p_UCComponente)));
}

bool TDMServer::GeraSolicitacaoLiberacaoTransacao(int p_CodLiberacao, const QDate &p_Data,
                                                  const QString &p_Terminal,
                                                  const QString &p_NomeUsuario,
                                                  const QString &p_TipoSupervisor,
                                                  const QString &p_Texto) {
    // Terminal, user and supervisor type are cut to 20, 20 and 1 characters and trimmed before
    // quoting. The request is written with status 'A' and an empty CODCADASTRO. Its date is
    // written as yyyy/MM/dd, which is empty for an invalid date.
    return Grava("INSERT INTO LIBERATRANSACAO (CODLIBERACAO, TERMINAL, USUARIO, DATASOLICITACAO, "
                 "TIPOSUPERVISOR, TEXTO, STATUS, CODCADASTRO) VALUES (" +
                 QString::number(p_CodLiberacao) + ", " + Aspas(Recorta(p_Terminal, 20)) + ", " +
                 Aspas(Recorta(p_NomeUsuario, 20)) + ", " + Aspas(DataFormatoBanco("/", p_Data)) +
                 ", " + Aspas(Recorta(p_TipoSupervisor, 1)) + ", " + Aspas(p_Texto) + ", " +
                 Aspas("A") + ", " + Aspas(QString()) + ")");
}

// Marks the request 'L', with supervisor and justification cut to 20 and 100 characters and then
// trimmed. EstornaTransacao below marks it 'X' instead.
bool TDMServer::GravaLiberacaoTransacao(int p_NumeroTransacao, const QString &p_Justificativa,
                                        const QString &p_NomeSupervisor) {
    return Grava("UPDATE LIBERATRANSACAO SET SUPERVISOR = " + Aspas(Recorta(p_NomeSupervisor, 20)) +
                 ", JUSTIFICATIVA = " + Aspas(Recorta(p_Justificativa, 100)) + ", STATUS = " +
                 Aspas("L") + " WHERE CODLIBERACAO = " + QString::number(p_NumeroTransacao));
}

bool TDMServer::EstornaTransacao(int p_NumeroTransacao) {
    return Grava("UPDATE LIBERATRANSACAO SET STATUS = " + Aspas("X") +
                 " WHERE CODLIBERACAO = " + QString::number(p_NumeroTransacao));
}

int TDMServer::ProximaLiberacao() {
    SQLDSProximaLiberacao.Close();
    SQLDSProximaLiberacao.Open();
    const int numero =
        SQLDSProximaLiberacao.IsEmpty() ? 0 : SQLDSProximaLiberacao.FieldByName("NOVO").AsInteger();
    SQLDSProximaLiberacao.Close();
    return numero;
}

bool TDMServer::GravaAuditoriaTransacao(const QString &p_Falcira, const QString &p_Tabela,
                                        const QString &p_Chave, const QString &p_Operacao,
                                        const QString &p_Computador, const QString &p_Informacao,
                                        const QString &p_InfoAdicional,
                                        const QString &p_Justificativa, const QString &p_Formulario,
                                        const QDateTime &p_Data, int p_IDUser, int p_IDSupervisor) {
    // A justification made only of blanks or control characters is stored as NULL; otherwise it is
    // stored as given, untrimmed. A supervisor id of 0 also becomes NULL. The values follow the
    // column order of the INSERT, and the key comes from GEN_ID on the server.
    const QString justificativa = Recorta(p_Justificativa, int(p_Justificativa.size())).isEmpty()
                                      ? "NULL"
                                      : Aspas(p_Justificativa);
    const QString supervisor = p_IDSupervisor == 0 ? "NULL" : QString::number(p_IDSupervisor);
    const QStringList valores{Aspas(p_Tabela),
                              Aspas(p_Chave),
                              Aspas(p_Operacao),
                              Aspas(DataHoraFormatoBanco(p_Data)),
                              Aspas(p_Computador),
                              Aspas(p_Informacao),
                              Aspas(p_InfoAdicional),
                              Aspas(p_Falcira),
                              justificativa,
                              Aspas(p_Formulario),
                              QString::number(p_IDUser),
                              supervisor};
    return Grava("INSERT INTO UC_AUDITORIA (ID_AUDITORIA, TABELA, CHAVE, OPERACAO, DATAOPERACAO, "
                 "COMPUTADOR, INFORMACAO, INFOADICIONAL, FALCIRAKORVA, JUSTIFICATIVA, FORMULARIO, "
                 "UCIDUSER, UCIDUSER_SUP) VALUES (GEN_ID(ID_UC_AUDITORIA_GEN, 1), " +
                 valores.join(", ") + ")");
}

int TDMServer::RetornaValorGenerator(const QString &p_NomeGenerator, int p_Incremento) {
    // Only a plain identifier goes unquoted into the statement; any other name is passed to
    // the procedure as a quoted text.
    static const QRegularExpression identificador("^[A-Za-z][A-Za-z0-9_$]{0,62}$");
    // The server's code for a generator that is not defined.
    constexpr qint64 kIscGeneratorInexistente = 335544463;
    const QString incremento = QString::number(p_Incremento);
    // For example, ID_GEN with increment 1 runs SELECT GEN_ID(ID_GEN, 1) AS NOVO FROM
    // RDB$DATABASE, while ID-GEN fails the pattern and goes straight to GERACODIGO.
    if (identificador.match(p_NomeGenerator).hasMatch()) {
        qint64 valor = 0;
        try {
            AbreConsulta(SQLDSGenerator, "SELECT GEN_ID(" + p_NomeGenerator + ", " + incremento +
                                             ") AS NOVO FROM RDB$DATABASE");
            // The value is read as a large integer so that a value outside the int range can be
            // caught before narrowing.
            valor = SQLDSGenerator.FieldByName("NOVO").AsLargeInt();
            SQLDSGenerator.Close();
        } catch (const EDatabaseError &erro) {
            SQLDSGenerator.Close();
            qCWarning(logDados) << "Generator" << p_NomeGenerator << "não lido:" << erro.detalhe();
            // Any other failure than an unknown name is the one to tell: the procedure's
            // turn comes only for a name that is no generator.
            if (!erro.temCodigo(kIscGeneratorInexistente))
                return AvisaGenerator("Não foi possível ler o generator " + p_NomeGenerator +
                                      ":\r\n" + erro.mensagem());
            return ValorPeloProcedimento(p_NomeGenerator, incremento);
        }
        // For example, a generator at 3000000000 is above INT_MAX (2147483647), so the person is
        // told and 0 is returned rather than a wrapped value.
        if (valor < INT_MIN || valor > INT_MAX)
            return AvisaGenerator(
                QString("O generator %1 chegou a %2, valor que não cabe num inteiro de "
                        "32 bits.")
                    .arg(p_NomeGenerator)
                    .arg(valor));
        return int(valor);
    }
    return ValorPeloProcedimento(p_NomeGenerator, incremento);
}

int TDMServer::ValorPeloProcedimento(const QString &p_NomeGenerator, const QString &incremento) {
    // Any database error here is reported as a missing generator and gives 0. On success, NOVO is
    // read as an int.
    int valor = 0;
    try {
        AbreConsulta(SQLDSGenerator, "SELECT NOVO FROM GERACODIGO(" + Aspas(p_NomeGenerator) +
                                         ", " + incremento + ")");
        valor = SQLDSGenerator.FieldByName("NOVO").AsInteger();
    } catch (const EDatabaseError &erro) {
        SQLDSGenerator.Close();
        qCWarning(logDados) << "Generator não encontrado:" << erro.detalhe();
        return AvisaGenerator("Generator não existe no banco de dados: " + p_NomeGenerator);
    }
    SQLDSGenerator.Close();
    return valor;
}

QString TDMServer::SinalizaSemaforo(const QString &p_Operacao, const QString &p_Computador,
                                    const QString &p_Tipo) {
    // The values are sent inline in quotes, not through the parameters declared in the
    // constructor. An empty result gives an empty text.
    AbreConsulta(SQLDSSinalizaSemaforo, "SELECT RETORNO FROM SP_SEMAFORO(" + Aspas(p_Operacao) +
                                            ", " + Aspas(p_Computador) + ", " + Aspas(p_Tipo) +
                                            ")");
    const QString retorno = SQLDSSinalizaSemaforo.IsEmpty()
                                ? QString()
                                : SQLDSSinalizaSemaforo.FieldByName("RETORNO").AsString();
    SQLDSSinalizaSemaforo.Close();
    return retorno;
}

bool TDMServer::IP_AcessoLiberado(const QString &p_IP) {
    return !IP_Bloqueado(p_IP);
}

bool TDMServer::IP_Bloqueado(const QString &p_IP) {
    AbreConsulta(SQLDSRestricao_IP,
                 "SELECT SITUACAO FROM UC_RESTRICAO_IP WHERE IP = " + Aspas(p_IP));
    // An address is blocked when its row says 'B' or when IP_Liberado refuses it. With no row,
    // IP_Liberado accepts, so an unknown address gets through. A row with 'X' is not 'B', but it
    // is not 'L' either, so that address counts as blocked.
    const bool bloqueado =
        !SQLDSRestricao_IP.IsEmpty() && SQLDSRestricao_IP.FieldByName("SITUACAO").AsString() == "B";
    SQLDSRestricao_IP.Close();
    return bloqueado || !IP_Liberado(p_IP);
}

bool TDMServer::IP_Liberado(const QString &p_IP) {
    AbreConsulta(SQLDSRestricao_IP,
                 "SELECT SITUACAO FROM UC_RESTRICAO_IP WHERE IP = " + Aspas(p_IP));
    const bool liberado =
        SQLDSRestricao_IP.IsEmpty() || SQLDSRestricao_IP.FieldByName("SITUACAO").AsString() == "L";
    SQLDSRestricao_IP.Close();
    return liberado;
}

int TDMServer::RetornaCodigoCidade(const QString &p_NomeCidade, const QString &p_Estado) {
    // Compares the city name exactly and the state upper-cased, and takes the first row. No match
    // gives 0.
    AbreConsulta(SQLDSConsulta2,
                 "SELECT FIRST 1 CODCIDADE FROM CIDADES WHERE NOME = " + Aspas(p_NomeCidade) +
                     " AND UF = " + Aspas(p_Estado.toUpper()));
    const int codigo =
        SQLDSConsulta2.IsEmpty() ? 0 : SQLDSConsulta2.FieldByName("CODCIDADE").AsInteger();
    SQLDSConsulta2.Close();
    return codigo;
}

} // namespace korva::instalador
