#pragma once

#include "platform/dados/TClientDataSet.h"
#include "platform/dados/TDataSetProvider.h"
#include "platform/dados/TLocalConnection.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

namespace korva::instalador {

// The program's database module: one connection, its datasets and their providers, the
// in-process connection point for client datasets, and the published methods that set a
// dataset's text, read single values or write records.
class TDMServer : public QObject {
    Q_OBJECT
public:
    explicit TDMServer(QObject *dono = nullptr);
    ~TDMServer() override;

    TSQLConnection SQLConnectionServer;
    TLocalConnection LocalConnectionCS;

    TSQLDataSet SQLDSConsulta, SQLDSConsulta1, SQLDSConsulta2, SQLDSConsulta3, SQLDSConsulta4,
        SQLDSConsulta5, SQLDSConsulta6, SQLDSConsultaF7, SQLDSGenerator, SQLDS_CarregaCombo,
        SQLDSConsultaPadrao, SQLDS_CarregaObjeto, SQLDS_UC_USUARIOS, SQLDS_UC_NIVELSEGURANCA,
        SQLDSSinalizaSemaforo, SQLDSNotificacao, SQLDSConsulta_Data_Hora, SQLDSConsulta_Agenda,
        SQLDSGravaImagem, SQLDSRestricao_IP, SQLDSProximaLiberacao;

    TDataSetProvider DSPConsulta, DSPConsulta1, DSPConsulta2, DSPConsulta3, DSPConsulta4,
        DSPConsulta5, DSPConsulta6, DSPConsultaF7, DSPGenerator, DSPCarregaCombo, DSPConsultaPadrao,
        DSPCarregaObjeto, DSP_UC_USUARIOS, DSP_UC_NIVELSEGURANCA, DSPSinalizaSemaforo,
        DSPNotificacao, DSPConsulta_Data_Hora, DSPConsulta_Agenda, DSPGravaImagem;

    // Generic query methods: close the method's dataset and set its text.
    void ConsultaSQL(const QString &p_Sql);
    void ConsultaSQL1(const QString &p_Sql);
    void ConsultaSQL2(const QString &p_Sql);
    void ConsultaSQL3(const QString &p_Sql);
    void ConsultaSQL4(const QString &p_Sql);
    void ConsultaSQL5(const QString &p_Sql);
    void ConsultaSQL6(const QString &p_Sql);
    void ConsultaAgenda(const QString &p_Sql);
    void ConsultaNotificacao(const QString &p_Sql);
    void ConsultaSQLCarregaObjeto(const QString &p_Sql);
    void ConsultaSQLCarrega_Combo(const QString &p_Sql);
    void ConsultaSQLMetodoPadrao(const QString &p_Sql);
    void ConsultaSQLNivelSeguranca(const QString &p_Sql);
    void ConsultaSQLUsuario(const QString &p_Sql);
    void GravaImagem(const QString &p_Sql);

    // Opens (closing first) a client dataset; a database failure is shown in dialog 0 and
    // answers false.
    bool Open_Dataset(TClientDataSet &p_CDS);
    QDateTime RetornaData_HoraServidor();
    QString RetornaUltimaVersaoModulo(const QString &p_NomeExecutavel);
    QString ObterVersaoServidor(const QString &Servidor);
    // Role "programmer" only, when served to remote clients.
    QString EchoString(const QString &Value);

    QString RetornaConteudoConfiguracao(const QString &p_Maquina, const QString &p_Identificador,
                                        const QString &p_Parametro);
    bool GravaConfiguracao(const QString &p_Maquina, const QString &p_Identificador,
                           const QString &p_Parametro, const QString &p_Conteudo);
    QString RetornaUserKORVA(int p_UserID);
    bool NomeLoginDuplicado(const QString &p_Operacao, const QString &p_Login, int p_UCIDUSER);
    bool CodLoginDuplicado(const QString &p_Operacao, const QString &p_UCIDKorva, int p_UCIDUSER);
    bool AtualizaMarcacaoLogin(const QString &p_UCIDLogin);
    // Refuses (false, nothing sent) a user number that is not an integer text.
    bool ExcluiPermissoesEX(const QString &p_UCIDUser, const QString &p_Modulo,
                            const QString &p_UCFormulario, const QString &p_UCComponente);
    bool GeraSolicitacaoLiberacaoTransacao(int p_CodLiberacao, const QDate &p_Data,
                                           const QString &p_Terminal, const QString &p_NomeUsuario,
                                           const QString &p_TipoSupervisor, const QString &p_Texto);
    bool GravaLiberacaoTransacao(int p_NumeroTransacao, const QString &p_Justificativa,
                                 const QString &p_NomeSupervisor);
    bool EstornaTransacao(int p_NumeroTransacao);
    int ProximaLiberacao();
    bool GravaAuditoriaTransacao(const QString &p_Falcira, const QString &p_Tabela,
                                 const QString &p_Chave, const QString &p_Operacao,
                                 const QString &p_Computador, const QString &p_Informacao,
                                 const QString &p_InfoAdicional, const QString &p_Justificativa,
                                 const QString &p_Formulario, const QDateTime &p_Data, int p_IDUser,
                                 int p_IDSupervisor);
    int RetornaValorGenerator(const QString &p_NomeGenerator, int p_Incremento);
    QString SinalizaSemaforo(const QString &p_Operacao, const QString &p_Computador,
                             const QString &p_Tipo);
    bool IP_AcessoLiberado(const QString &p_IP);
    int RetornaCodigoCidade(const QString &p_NomeCidade, const QString &p_Estado);
    QString DMS_ExecutaScriptNoBanco(const QString &p_AScript, bool p_TimmerThread);
    QString DMS_ExecutaScriptNoBanco(const QString &p_AScript,
                                     const QList<TSQLDataSet *> &p_ObjListSQLDataSet,
                                     bool p_TimmerThread);

private:
    void DSServerModuleCreate();
    void DSServerModuleDestroy();
    void SQLDSNotificacaoAfterClose(TSQLDataSet &dataSet);
    bool IP_Bloqueado(const QString &p_IP);
    bool IP_Liberado(const QString &p_IP);
    bool Grava(const QString &comando);
    // The fallback of RetornaValorGenerator: the counter procedure; 0 and the message when
    // it does not know the name.
    int ValorPeloProcedimento(const QString &p_NomeGenerator, const QString &incremento);
    // Closes the dataset, sets the text, opens it; the caller reads and closes.
    void AbreConsulta(TSQLDataSet &dataSet, const QString &sql);
    QList<TSQLDataSet *> DataSets();
};

// The one server module, made by the wizard's main form.
extern TDMServer *DMServer;

} // namespace korva::instalador
