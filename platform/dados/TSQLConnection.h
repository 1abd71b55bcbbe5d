#pragma once

#include "platform/dados/TStrings.h"

#include <QString>

#include <memory>

class QTimer;

namespace korva {

class SessaoBanco;
class TransacaoBanco;

// Transaction description: the isolation level (0 read committed, 1 repeatable read,
// 2 snapshot) and a caller's identifier.
struct TTransactionDesc {
    int TransactionID = 1;
    int IsolationLevel = 0;
};

// A connection to a Firebird database through a driver library loaded at run time. The
// parameter list is honoured on Open: "Database" is the attach string, "User_Name" and
// "Password" the account (the administrator account of the settings KORVA_DB_USUARIO and
// KORVA_DB_SENHA when the list gives none), "ServerCharSet" the character set, "sqldialect"
// the dialect, "rolename" the role, "isolationlevel" and "waitonlocks" the transactions'.
// Failures raise EDatabaseError with the server's message.
class TSQLConnection {
public:
    TSQLConnection();
    ~TSQLConnection();
    TSQLConnection(const TSQLConnection &) = delete;
    TSQLConnection &operator=(const TSQLConnection &) = delete;

    QString ConnectionName;
    QString DriverName;
    QString GetDriverFunc;
    QString LibraryName;
    bool LoginPrompt = true;
    bool KeepConnection = true;
    QString VendorLib;
    // When true, Open first loads the parameters of section ConnectionName from the
    // "dbxconnections.ini" beside the program (when that file exists).
    bool LoadParamsOnConnect = false;
    TStrings Params;
    // Seconds after which an attach that gets no answer gives up; from the setting
    // KORVA_DB_TEMPO_CONEXAO when present, else 15. 0 leaves the client's own (minutes).
    int TempoLimiteConexao;
    // Seconds a write waits for a row that another transaction holds before it fails; from
    // the setting KORVA_DB_TEMPO_BLOQUEIO when present, else 5. 0 fails at once.
    int TempoBloqueio;
    // Seconds without a read after which the read-only transaction that the reads share ends:
    // a transaction that read a table holds it in use, and another client's DROP of it would
    // wait for us. From the setting KORVA_DB_TEMPO_OCIOSO when present, else 1; 0 ends it as
    // soon as the program's event loop runs again. Needs the thread's event loop.
    int TempoOcioso;

    bool Connected() const { return sessaoAtual != nullptr; }
    void setConnected(bool conectar);
    void Open();
    void Close();

    void StartTransaction(const TTransactionDesc &descricao);
    void Commit(const TTransactionDesc &descricao);
    void Rollback(const TTransactionDesc &descricao);
    bool InTransaction() const;

    // Runs one statement without a result set, in the active transaction or in one of its
    // own that it commits. A COMMIT or ROLLBACK text ends the transaction it ran in, as on
    // the server: the connection is then out of transaction.
    void ExecuteDirect(const QString &sql);
    // Runs one statement of a script in the active transaction, in one exchange that prepares
    // and executes it; a statement that would begin or end a transaction is refused before it
    // runs.
    void ExecutaNaTransacao(const QString &sql);

    // For the datasets and the driver's services: the open session, and the active
    // transaction (null when none is active). Raise EDatabaseError when not connected.
    std::shared_ptr<SessaoBanco> Sessao() const;
    std::shared_ptr<TransacaoBanco> TransacaoAtiva() const;
    // A transaction for one statement or reader: the active one; for a read on a
    // read-committed connection, the read-only transaction that the connection's reads share
    // while it is open; else a new one of the connection's isolation level, committed when
    // its last holder lets go.
    std::shared_ptr<TransacaoBanco> TransacaoParaComando(bool somenteLeitura = false) const;

    // The account for the administrator: settings KORVA_DB_USUARIO and KORVA_DB_SENHA.
    static QString UsuarioAdministrador();
    static QString SenhaAdministrador();

private:
    void CarregaParametrosDoArquivo();
    int Isolamento() const;
    int EsperaBloqueios() const;
    // The shared read transaction ends TempoOcioso seconds after its last use, once nothing
    // reads in it any more.
    void ArmaOcioso(int segundos) const;
    void EncerraLeituraOciosa() const;

    std::shared_ptr<SessaoBanco> sessaoAtual;
    std::shared_ptr<TransacaoBanco> transacaoAtual;
    mutable std::shared_ptr<TransacaoBanco> leituraCompartilhada;
    std::unique_ptr<QTimer> ocioso;
};

} // namespace korva
