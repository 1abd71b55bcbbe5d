#include "platform/dados/TSQLConnection.h"

#include "platform/ArquivoIni.h"
#include "platform/Unidades.h"
#include "platform/dados/CarregaDriver.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/EnderecoBanco.h"
#include "platform/dados/LogDados.h"
#include "platform/dados/SessaoBanco.h"
#include "platform/dados/TSQLDataSet.h"
#include "platform/dados/TextoBanco.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace korva {

namespace {

constexpr int kTempoLimitePadrao = 15;
constexpr int kTempoBloqueioPadrao = 5;
constexpr int kTempoOciosoPadrao = 1;

int SegundosConfigurados(const char *variavel, int padrao) {
    bool ok = false;
    const int segundos = qEnvironmentVariableIntValue(variavel, &ok);
    return ok && segundos >= 0 ? segundos : padrao;
}

QString Configuracao(const char *variavel, const char *padrao) {
    return qEnvironmentVariableIsSet(variavel) ? qEnvironmentVariable(variavel)
                                               : QString::fromLatin1(padrao);
}

// A parameter line's value, or the fallback when the list has no such line.
QString ValorOu(const TStrings &params, const QString &nome, const QString &padrao) {
    for (const QString &linha : params.Linhas())
        if (linha.section('=', 0, 0).compare(nome, Qt::CaseInsensitive) == 0)
            return params.Values(nome);
    return padrao;
}

bool ServidorLocal(const QString &servidor) {
    char nome[256] = {};
    gethostname(nome, sizeof nome - 1);
    const QString semPorta = servidor.section('/', 0, 0);
    return semPorta.compare("localhost", Qt::CaseInsensitive) == 0 || semPorta == "127.0.0.1" ||
           semPorta.compare(QString::fromLocal8Bit(nome), Qt::CaseInsensitive) == 0;
}

// The attach string the client gets: a Windows path on this machine's server ("srv:C:\X.FDB",
// or the path alone) goes through the drive table like every file path; any other text is
// passed as it stands.
QString AnexoHost(const QString &database) {
    static const QRegularExpression comServidor(R"(^([^:]+):([A-Za-z]:[\\/].*)$)");
    static const QRegularExpression soCaminho(R"(^[A-Za-z]:[\\/].*$)");
    try {
        if (soCaminho.match(database).hasMatch())
            return korva::NoHost(korva::CaminhoWindows(database)).texto();
        const QRegularExpressionMatch partes = comServidor.match(database);
        if (partes.hasMatch() && ServidorLocal(partes.captured(1)))
            return partes.captured(1) + ':' +
                   korva::NoHost(korva::CaminhoWindows(partes.captured(2))).texto();
    } catch (const korva::ErroUnidade &erro) {
        throw EDatabaseError(erro.mensagem());
    }
    return database;
}

// Whether a statement begins or ends a transaction: COMMIT, ROLLBACK (but a rollback to a
// savepoint, which stays inside it) and SET TRANSACTION.
bool ControlaTransacao(const QString &sql) {
    const QStringList palavras = PrimeirasPalavras(sql, 3);
    if (palavras.isEmpty())
        return false;
    if (palavras[0] == "COMMIT")
        return true;
    if (palavras[0] == "SET")
        return palavras.size() > 1 && palavras[1] == "TRANSACTION";
    if (palavras[0] != "ROLLBACK")
        return false;
    const qsizetype depois = palavras.size() > 1 && palavras[1] == "WORK" ? 2 : 1;
    return !(depois < palavras.size() && palavras[depois] == "TO");
}

} // namespace

TSQLConnection::TSQLConnection()
    : TempoLimiteConexao(SegundosConfigurados("KORVA_DB_TEMPO_CONEXAO", kTempoLimitePadrao)),
      TempoBloqueio(SegundosConfigurados("KORVA_DB_TEMPO_BLOQUEIO", kTempoBloqueioPadrao)),
      TempoOcioso(SegundosConfigurados("KORVA_DB_TEMPO_OCIOSO", kTempoOciosoPadrao)),
      ocioso(std::make_unique<QTimer>()) {
    ocioso->setSingleShot(true);
    QObject::connect(ocioso.get(), &QTimer::timeout, [this] { EncerraLeituraOciosa(); });
}

TSQLConnection::~TSQLConnection() {
    ocioso.reset();
    leituraCompartilhada.reset();
    transacaoAtual.reset();
    sessaoAtual.reset();
}

QString TSQLConnection::UsuarioAdministrador() {
    return Configuracao("KORVA_DB_USUARIO", "SYSDBA");
}

QString TSQLConnection::SenhaAdministrador() {
    return Configuracao("KORVA_DB_SENHA", "ortlesamp");
}

void TSQLConnection::setConnected(bool conectar) {
    if (conectar)
        Open();
    else
        Close();
}

void TSQLConnection::CarregaParametrosDoArquivo() {
    if (!QCoreApplication::instance())
        return;
    const korva::CaminhoLocal arquivo =
        korva::CaminhoLocal(QCoreApplication::applicationDirPath()) / "dbxconnections.ini";
    if (!QFileInfo::exists(arquivo.texto()))
        return;
    korva::ArquivoIni ini(arquivo);
    for (const char *chave : {"Database", "User_Name", "Password", "ServerCharSet", "sqldialect",
                              "rolename", "isolationlevel", "waitonlocks"}) {
        const QString valor = ini.LeTexto(ConnectionName, chave);
        if (!valor.isEmpty())
            Params.SetValue(chave, valor);
    }
}

void TSQLConnection::Open() {
    if (Connected())
        return;
    if (LoadParamsOnConnect)
        CarregaParametrosDoArquivo();
    const DbxDriver &driver =
        CarregaDriver(LibraryName.isEmpty() ? "dbxfb.dll" : LibraryName,
                      GetDriverFunc.isEmpty() ? "getSQLDriverINTERBASE" : GetDriverFunc, VendorLib);
    const QString charset = Params.Values("ServerCharSet");
    const QByteArray banco = AnexoHost(Params.Values("Database")).toLocal8Bit();
    const QByteArray usuario = ValorOu(Params, "User_Name", UsuarioAdministrador()).toUtf8();
    QByteArray senha = ValorOu(Params, "Password", SenhaAdministrador()).toUtf8();
    const QByteArray papel = Params.Values("rolename").toUtf8();
    const QByteArray conjunto = charset.toLatin1();
    bool dialetoOk = false;
    int dialeto = Params.Values("sqldialect").toInt(&dialetoOk);
    if (!dialetoOk || dialeto <= 0)
        dialeto = 3;
    // A role the database does not know is ignored by the server; the placeholder text of
    // the fixed parameter set is sent as it stands.
    DbxParametrosConexao parametros{banco.constData(), usuario.constData(),  senha.constData(),
                                    papel.constData(), conjunto.constData(), dialeto,
                                    TempoLimiteConexao};
    DbxErro erro{};
    QElapsedTimer relogio;
    relogio.start();
    DbxConexao *conexao = driver.conecta(&parametros, &erro);
    senha.fill('\0');
    if (!conexao) {
        // A link that got no answer until the time-out ran out: the client calls it a
        // rejection; the user is told what happened, the log keeps the server's words.
        const bool semResposta =
            TempoLimiteConexao > 0 && relogio.elapsed() >= TempoLimiteConexao * 1000 - 250 &&
            std::find_first_of(erro.codigos, erro.codigos + erro.totalCodigos,
                               std::begin(kIscSemConexao),
                               std::end(kIscSemConexao)) != erro.codigos + erro.totalCodigos;
        if (!semResposta)
            LevantaErroDbx(erro, charset);
        throw EDatabaseError(QString("O servidor %1 não respondeu em %2 %3.")
                                 .arg(EnderecoDoBanco(Params.Values("Database")).servidor)
                                 .arg(TempoLimiteConexao)
                                 .arg(TempoLimiteConexao == 1 ? "segundo" : "segundos"),
                             erro, QString::fromUtf8(erro.texto).trimmed());
    }
    sessaoAtual = std::make_shared<SessaoBanco>(driver, conexao, charset, dialeto);
}

void TSQLConnection::Close() {
    if (!Connected())
        return;
    leituraCompartilhada.reset();
    transacaoAtual.reset();
    std::shared_ptr<SessaoBanco> sessao = std::move(sessaoAtual);
    sessaoAtual.reset();
    // Readers that still hold the session (large objects of a client dataset) keep it until
    // they let go; otherwise it is detached here and a failure is reported.
    if (sessao.use_count() == 1)
        sessao->desconecta();
}

int TSQLConnection::Isolamento() const {
    const QString nivel = Params.Values("isolationlevel");
    if (nivel.compare("RepeatableRead", Qt::CaseInsensitive) == 0)
        return DBX_REPEATABLE_READ;
    if (nivel.compare("Snapshot", Qt::CaseInsensitive) == 0)
        return DBX_SNAPSHOT;
    return DBX_READ_COMMITTED;
}

int TSQLConnection::EsperaBloqueios() const {
    if (Params.Values("waitonlocks").compare("False", Qt::CaseInsensitive) == 0)
        return 0;
    return TempoBloqueio;
}

std::shared_ptr<SessaoBanco> TSQLConnection::Sessao() const {
    if (!sessaoAtual)
        throw EDatabaseError("A conexão com o banco de dados não está aberta.");
    return sessaoAtual;
}

void TSQLConnection::StartTransaction(const TTransactionDesc &descricao) {
    if (InTransaction())
        throw EDatabaseError("Já existe uma transação ativa nesta conexão.");
    transacaoAtual = std::make_shared<TransacaoBanco>(Sessao(), descricao.IsolationLevel,
                                                      EsperaBloqueios(), false);
}

void TSQLConnection::Commit(const TTransactionDesc &) {
    if (!InTransaction())
        throw EDatabaseError("Nenhuma transação ativa.");
    std::shared_ptr<TransacaoBanco> transacao = std::move(transacaoAtual);
    transacaoAtual.reset();
    transacao->confirma();
}

void TSQLConnection::Rollback(const TTransactionDesc &) {
    if (!InTransaction())
        return;
    std::shared_ptr<TransacaoBanco> transacao = std::move(transacaoAtual);
    transacaoAtual.reset();
    transacao->desfaz();
}

bool TSQLConnection::InTransaction() const {
    return transacaoAtual && transacaoAtual->ativa();
}

std::shared_ptr<TransacaoBanco> TSQLConnection::TransacaoAtiva() const {
    return InTransaction() ? transacaoAtual : nullptr;
}

std::shared_ptr<TransacaoBanco> TSQLConnection::TransacaoParaComando(bool somenteLeitura) const {
    if (InTransaction())
        return transacaoAtual;
    // A read-only read-committed transaction sees every commit as it happens and holds back
    // no garbage collection: one serves all reads, instead of one begun and ended per read.
    if (somenteLeitura && Isolamento() == DBX_READ_COMMITTED) {
        if (!leituraCompartilhada || !leituraCompartilhada->ativa() ||
            leituraCompartilhada->sessao() != Sessao()) {
            leituraCompartilhada = std::make_shared<TransacaoBanco>(Sessao(), DBX_READ_COMMITTED,
                                                                    EsperaBloqueios(), true, true);
            sessaoAtual->defineLeituraCompartilhada(leituraCompartilhada);
        }
        ArmaOcioso(TempoOcioso);
        return leituraCompartilhada;
    }
    return std::make_shared<TransacaoBanco>(Sessao(), Isolamento(), EsperaBloqueios(),
                                            somenteLeitura, true);
}

// A thread without an event loop never sees the timer: the transaction then lives until Close.
void TSQLConnection::ArmaOcioso(int segundos) const {
    if (QAbstractEventDispatcher::instance())
        ocioso->start(segundos * 1000);
}

void TSQLConnection::EncerraLeituraOciosa() const {
    if (!leituraCompartilhada)
        return;
    // A dataset or a large object still reads in it: looked at again later, at most once a
    // second.
    if (leituraCompartilhada.use_count() > 1) {
        ArmaOcioso(std::max(TempoOcioso, 1));
        return;
    }
    const std::shared_ptr<TransacaoBanco> leitura = std::move(leituraCompartilhada);
    leituraCompartilhada.reset();
    if (!leitura->ativa())
        return;
    try {
        leitura->confirma();
    } catch (const EDatabaseError &erro) {
        qCWarning(logDados) << "Falha ao encerrar a transação de leitura ociosa:" << erro.detalhe();
    }
}

void TSQLConnection::ExecuteDirect(const QString &sql) {
    const std::shared_ptr<SessaoBanco> sessao = Sessao();
    std::shared_ptr<TransacaoBanco> transacao = TransacaoAtiva();
    const bool propria = !transacao;
    if (propria)
        transacao =
            std::make_shared<TransacaoBanco>(sessao, Isolamento(), EsperaBloqueios(), false);
    const QByteArray texto = sessao->codifica(sql);
    DbxErro erro{};
    auto executou = [&] {
        return sessao->driver().executaDireto(sessao->conexao(), transacao->handle(),
                                              texto.constData(), sessao->dialeto(), &erro) == 0;
    };
    if (!executou() && !(sessao->liberaObjetosEmUso(erro) && executou()))
        sessao->levanta(erro, sql); // an own transaction is rolled back as it is let go
    // The text itself may have committed or rolled back the transaction it ran in.
    if (transacao->acompanhaServidor() && propria)
        transacao->confirma();
}

void TSQLConnection::ExecutaNaTransacao(const QString &sql) {
    if (!InTransaction())
        throw EDatabaseError("Nenhuma transação ativa.");
    if (ControlaTransacao(sql))
        throw ErroControleDeTransacao(QStringLiteral("Script"));
    ExecuteDirect(sql);
}

} // namespace korva
