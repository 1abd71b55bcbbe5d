#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace korva {
class TSQLConnection;
class TSQLDataSet;
} // namespace korva

namespace korva::instalador {

// The error message of the statement that failed last; cleared before each statement.
extern QString gv_UltimoErro;

// The statement separator of a script: " |#|@|*|".
QString RetornaSeparadorScript();
// The statements of a script, in order: the whole script when it holds no separator, else
// the pieces between separators that are not blank.
QStringList SeparaComandosScript(const QString &script);

// Runs a script of statements as one transaction on an open connection. Never instantiated.
class TTransacoesBancoDados {
public:
    TTransacoesBancoDados() = delete;

    // The result goes into Resultado as the work goes on: "OK" and a commit when every
    // statement ran; otherwise the failure text and a rollback, and the database error then
    // travels on (EDatabaseError).
    static QString TDB_ExecutaScriptNoBanco(const QString &AScript,
                                            TSQLConnection &p_SQLConnnection, bool p_TimmerThread);
    static void TDB_ExecutaScriptNoBanco(const QString &AScript, TSQLConnection &p_SQLConnnection,
                                         bool p_TimmerThread, QString &Resultado);
    // After the script, runs each dataset command in the same transaction. A failed command
    // ends the run: the result names it with the server's message and everything is rolled
    // back; no error travels on from a dataset command.
    static QString TDB_ExecutaScriptNoBanco(const QString &AScript,
                                            TSQLConnection &p_SQLConnnection,
                                            const QList<TSQLDataSet *> &p_ObjListSQLDataSet,
                                            bool p_TimmerThread);
    static void TDB_ExecutaScriptNoBanco(const QString &AScript, TSQLConnection &p_SQLConnnection,
                                         const QList<TSQLDataSet *> &p_ObjListSQLDataSet,
                                         bool p_TimmerThread, QString &Resultado);

private:
    static bool ExecutaComando(const QString &comando, QString &erro, TSQLConnection &conexao);
};

} // namespace korva::instalador
