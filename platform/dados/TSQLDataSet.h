#pragma once

#include "platform/dados/TField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct DbxComando;

namespace korva {

class EDatabaseError;
class SessaoBanco;
class TSQLConnection;
class TransacaoBanco;

// Statements that begin or end a transaction are refused before they run: the layer keeps the
// transaction. The error names the origin.
EDatabaseError ErroControleDeTransacao(const QString &origem);
// Raises that error for a prepared statement the server classes so; the caller frees it.
void RecusaControleDeTransacao(const SessaoBanco &sessao, DbxComando &comando,
                               const QString &origem);

enum class TFieldType { ftUnknown, ftString, ftInteger, ftDateTime, ftBlob };

// A declared input parameter of a dataset's text (":Nome" in the text).
struct TParam {
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    QVariant Value; // null for NULL; a QByteArray goes as raw bytes
    // A large object read from this host file, in segments, when the statement runs.
    korva::CaminhoLocal ArquivoHost;
    void LoadFromFile(const korva::CaminhoLocal &caminho) {
        ArquivoHost = caminho;
        DataType = TFieldType::ftBlob;
    }
};

class TParams {
public:
    TParam &Add(const QString &nome, TFieldType tipo = TFieldType::ftUnknown);
    // Raises EDatabaseError for a name that is not declared.
    TParam &ParamByName(const QString &nome);
    const TParam *Procura(const QString &nome) const;
    int Count() const { return int(lista.size()); }
    void Clear() { lista.clear(); }

private:
    QList<TParam> lista;
};

// A statement on a connection: a query read forward row by row, or a command executed.
// ":Name" marks in the text (outside quotes) are the declared parameters. Large-object
// fields are read on demand within the dataset's transaction (the connection's active one,
// or one of its own, kept while anything still refers to the data).
class TSQLDataSet {
public:
    TSQLDataSet();
    ~TSQLDataSet();
    TSQLDataSet(const TSQLDataSet &) = delete;
    TSQLDataSet &operator=(const TSQLDataSet &) = delete;

    QString Name;
    TSQLConnection *SQLConnection = nullptr;
    QString CommandType = "Dbx.SQL";
    int MaxBlobSize = -1;
    TParams Params;
    std::function<void(TSQLDataSet &)> AfterClose;

    const QString &CommandText() const { return texto; }
    void setCommandText(const QString &texto);

    void Open();
    void Close();
    bool Active() const { return comando != nullptr || ativoSemCursor; }
    // Runs the text as a command; answers the rows affected.
    int ExecSQL();

    bool Eof() const { return fim; }
    bool IsEmpty() const { return Active() && fim && linhasLidas == 0; }
    void Next();

    int FieldCount() const { return int(definicoes.size()); }
    const std::vector<DefinicaoCampo> &Definicoes() const { return definicoes; }
    const std::vector<ValorCampo> &LinhaAtual() const { return linha; }
    // Raises EDatabaseError when the dataset has no such field.
    TField FieldByName(const QString &nome) const;
    TField Fields(int indice) const;

    // The transaction the current rows belong to, for readers that keep large objects.
    const std::shared_ptr<TransacaoBanco> &Transacao() const { return transacao; }

private:
    void Prepara(bool somenteLeitura);
    void Abre(bool somenteLeitura);
    void LeLinha();
    void DefineDeArquivo(unsigned indice, const korva::CaminhoLocal &caminho);
    void Libera();
    // After a failure: the command freed and an own transaction rolled back.
    void Abandona();

    QString texto;
    QStringList nomesParametros;
    std::shared_ptr<TransacaoBanco> transacao;
    DbxComando *comando = nullptr;
    bool ativoSemCursor = false;
    bool fim = true;
    qint64 linhasLidas = 0;
    std::vector<DefinicaoCampo> definicoes;
    std::vector<ValorCampo> linha;
};

} // namespace korva
