#include "installer/database/untTransacoesBancoDados.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/LogDados.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

namespace korva::instalador {

QString gv_UltimoErro;

namespace {

const QString kOK = QStringLiteral("OK");
const QString kSemComando = QStringLiteral("Erro ao executar Script no banco de dados.");
const QString kFalhaComando = QStringLiteral("Erro ao executar Script");
const QString kFalhaDataSet = QStringLiteral("Erro ao processar SQLDataSet: ");

bool EmBranco(QStringView texto) {
    for (QChar c : texto)
        if (c.unicode() > ' ')
            return false;
    return true;
}

// Step 5 of a run: commit when everything ran, otherwise the failure text and a rollback.
void Conclui(TSQLConnection &conexao, const TTransactionDesc &descricao, QString &Resultado) {
    if (Resultado == kOK) {
        try {
            conexao.Commit(descricao);
        } catch (const EDatabaseError &erro) {
            gv_UltimoErro = erro.mensagem();
            qCWarning(logDados) << "Falha ao confirmar o script:" << erro.detalhe();
            Resultado = kSemComando + "\r\n" + gv_UltimoErro;
            conexao.Rollback(descricao);
            throw;
        }
        return;
    }
    Resultado += "\r\n" + gv_UltimoErro;
    if (!conexao.InTransaction())
        return;
    try {
        conexao.Rollback(descricao);
    } catch (const EDatabaseError &erro) {
        // The server ends a transaction whose link is gone by itself; the failure that is
        // reported stays the statement's.
        qCWarning(logDados) << "Falha ao desfazer a transação do script:" << erro.detalhe();
    }
}

// Steps 1 to 4: a transaction begun and every statement of the script run.
void ExecutaScript(const QString &AScript, TSQLConnection &conexao,
                   const TTransactionDesc &descricao, QString &Resultado,
                   bool (*executa)(const QString &, QString &, TSQLConnection &)) {
    Resultado = kSemComando;
    // A connection that cannot begin a transaction tells its own cause, not an earlier one.
    try {
        conexao.StartTransaction(descricao);
    } catch (const EDatabaseError &erro) {
        gv_UltimoErro = erro.mensagem();
        throw;
    }
    for (const QString &comando : SeparaComandosScript(AScript)) {
        Resultado = kFalhaComando + comando;
        gv_UltimoErro.clear();
        executa(comando, gv_UltimoErro, conexao);
        Resultado = kOK;
    }
}

} // namespace

QString RetornaSeparadorScript() {
    return QStringLiteral(" |#|@|*|");
}

QStringList SeparaComandosScript(const QString &script) {
    const QString separador = RetornaSeparadorScript();
    if (!script.contains(separador))
        return {script};
    // The rest of the script is a view from `inicio`: no piece is copied more than once.
    QStringList comandos;
    qsizetype inicio = 0;
    while (!EmBranco(QStringView(script).mid(inicio))) {
        const qsizetype posicao = script.indexOf(separador, inicio);
        const qsizetype fim = posicao >= 0 ? posicao : script.size();
        const QStringView item = QStringView(script).mid(inicio, fim - inicio);
        if (!EmBranco(item))
            comandos << item.toString();
        inicio = posicao >= 0 ? posicao + separador.size() : script.size();
    }
    return comandos;
}

bool TTransacoesBancoDados::ExecutaComando(const QString &comando, QString &erro,
                                           TSQLConnection &conexao) {
    try {
        conexao.ExecutaNaTransacao(comando);
        return true;
    } catch (const EDatabaseError &falha) {
        qCWarning(logDados) << "Falha num comando de script:" << falha.detalhe();
        erro = falha.mensagem();
        throw;
    }
}

void TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString &AScript,
                                                     TSQLConnection &p_SQLConnnection,
                                                     bool p_TimmerThread, QString &Resultado) {
    TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, {}, p_TimmerThread, Resultado);
}

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(const QString &AScript,
                                                        TSQLConnection &p_SQLConnnection,
                                                        bool p_TimmerThread) {
    QString resultado;
    TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, p_TimmerThread, resultado);
    return resultado;
}

void TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
    const QString &AScript, TSQLConnection &p_SQLConnnection,
    const QList<TSQLDataSet *> &p_ObjListSQLDataSet, bool, QString &Resultado) {
    const TTransactionDesc descricao{1, 0};
    try {
        ExecutaScript(AScript, p_SQLConnnection, descricao, Resultado, &ExecutaComando);
        if (Resultado == kOK) {
            for (TSQLDataSet *dataSet : p_ObjListSQLDataSet) {
                Resultado = kFalhaDataSet + dataSet->CommandText();
                dataSet->SQLConnection = &p_SQLConnnection;
                try {
                    dataSet->ExecSQL();
                    Resultado = kOK;
                } catch (const EDatabaseError &erro) {
                    // A failed command ends the run: nothing of it is committed.
                    gv_UltimoErro = erro.mensagem();
                    break;
                }
            }
        }
    } catch (...) {
        Conclui(p_SQLConnnection, descricao, Resultado);
        throw;
    }
    Conclui(p_SQLConnnection, descricao, Resultado);
}

QString TTransacoesBancoDados::TDB_ExecutaScriptNoBanco(
    const QString &AScript, TSQLConnection &p_SQLConnnection,
    const QList<TSQLDataSet *> &p_ObjListSQLDataSet, bool p_TimmerThread) {
    QString resultado;
    TDB_ExecutaScriptNoBanco(AScript, p_SQLConnnection, p_ObjListSQLDataSet, p_TimmerThread,
                             resultado);
    return resultado;
}

} // namespace korva::instalador
