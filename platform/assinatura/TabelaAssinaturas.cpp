/*
 * Keeps module signatures in UC_VERSAO_ASSINATURA: creates the table on demand, reads a row back
 * as a parsed signature, finds a version's number and rewrites a version's row. Each reader of
 * signatures first asks ExisteTabelaAssinaturas, so a database without the table acts as one with
 * no signatures instead of failing on the query. ConfereAssinaturaDaVersao joins the reading with
 * the key check from SituacaoAssinatura.
 */
#include "platform/assinatura/TabelaAssinaturas.h"

#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

#include <functional>

namespace korva {

namespace {

// ASSINATURA holds the base64 of the 64-byte signature, which is 88 characters and fits in 100.
// ID_CHAVE and SHA256 hold 64 hexadecimal characters each.
constexpr char kCriaTabela[] = "CREATE TABLE UC_VERSAO_ASSINATURA ("
                               " UC_IDVERSAO INTEGER NOT NULL PRIMARY KEY,"
                               " ASSINATURA VARCHAR(100) NOT NULL,"
                               " ID_CHAVE CHAR(64) NOT NULL,"
                               " SHA256 CHAR(64) NOT NULL,"
                               " DATA TIMESTAMP NOT NULL)";

// Prepares a statement on the connection, lets the caller add its parameters, and runs it without
// a result set.
void Executa(TSQLConnection &conexao, const QString &sql,
             const std::function<void(TParams &)> &parametros) {
    TSQLDataSet comando;
    comando.SQLConnection = &conexao;
    comando.setCommandText(sql);
    parametros(comando.Params);
    comando.ExecSQL();
}

} // namespace

bool ExisteTabelaAssinaturas(TSQLConnection &conexao) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    // Asks the Firebird system catalogue for a relation with that exact upper-case name; any row
    // means the table exists.
    consulta.setCommandText(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE "
                                           "RDB$RELATION_NAME = 'UC_VERSAO_ASSINATURA'"));
    consulta.Open();
    return !consulta.IsEmpty();
}

void CriaTabelaAssinaturas(TSQLConnection &conexao) {
    if (!ExisteTabelaAssinaturas(conexao))
        conexao.ExecuteDirect(QString::fromLatin1(kCriaTabela));
}

std::optional<AssinaturaModulo> LeAssinaturaVersao(TSQLConnection &conexao, int idVersao) {
    if (!ExisteTabelaAssinaturas(conexao))
        return std::nullopt;
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(QStringLiteral("SELECT ASSINATURA, ID_CHAVE, SHA256 FROM "
                                           "UC_VERSAO_ASSINATURA WHERE UC_IDVERSAO = :ID"));
    consulta.Params.Add(QStringLiteral("ID"), TFieldType::ftInteger).Value = idVersao;
    consulta.Open();
    if (consulta.IsEmpty())
        return std::nullopt;
    // The row is read as its file would be, with the same strict rules.
    const QByteArray texto =
        "KORVA-ASSINATURA-MODULO 1\n" +
        consulta.FieldByName("ID_CHAVE").AsString().trimmed().toLatin1() + '\n' +
        consulta.FieldByName("SHA256").AsString().trimmed().toLatin1() + '\n' +
        consulta.FieldByName("ASSINATURA").AsString().trimmed().toLatin1() + '\n';
    // Trimming removes the padding of the CHAR columns. ASSINATURA already holds base64, so the
    // fourth line matches what GravaAssinaturaVersao wrote, and a damaged row fails in the parser.
    return LeAssinaturaModulo(texto);
}

std::optional<int> NumeroVersao(TSQLConnection &conexao, int idModulo, const QString &versao) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(QStringLiteral("SELECT UC_IDVERSAO FROM UC_VERSAO WHERE "
                                           "UC_IDMODULO = :MODULO AND VERSAO = :VERSAO"));
    consulta.Params.Add(QStringLiteral("MODULO"), TFieldType::ftInteger).Value = idModulo;
    consulta.Params.Add(QStringLiteral("VERSAO"), TFieldType::ftString).Value = versao;
    consulta.Open();
    if (consulta.IsEmpty())
        return std::nullopt;
    // Fields(0) is UC_IDVERSAO; if several rows match, the first is taken.
    return consulta.Fields(0).AsInteger();
}

AssinaturaDaVersao ConfereAssinaturaDaVersao(TSQLConnection &conexao, int idVersao,
                                             const ChavesConfiaveis &chaves) {
    AssinaturaDaVersao lida;
    try {
        lida.assinatura = LeAssinaturaVersao(conexao, idVersao);
        lida.situacao = ConfereAssinatura(lida.assinatura, chaves);
    } catch (const ErroAssinatura &erro) {
        lida.assinatura.reset();
        lida.situacao = {EstadoAssinatura::Invalida, {}, erro.mensagem()};
    }
    return lida;
}

void GravaAssinaturaVersao(TSQLConnection &conexao, int idVersao,
                           const std::optional<AssinaturaModulo> &assinatura) {
    // The old row is deleted first, so a new signature replaces it and std::nullopt leaves the
    // version unsigned.
    Executa(conexao, QStringLiteral("DELETE FROM UC_VERSAO_ASSINATURA WHERE UC_IDVERSAO = :ID"),
            [&](TParams &p) { p.Add("ID", TFieldType::ftInteger).Value = idVersao; });
    if (!assinatura)
        return;
    // DATA is the server's CURRENT_TIMESTAMP at insertion; no value is sent from here.
    Executa(conexao,
            QStringLiteral("INSERT INTO UC_VERSAO_ASSINATURA (UC_IDVERSAO, ASSINATURA, ID_CHAVE, "
                           "SHA256, DATA) VALUES (:ID, :ASSINATURA, :CHAVE, :SHA, "
                           "CURRENT_TIMESTAMP)"),
            [&](TParams &p) {
                p.Add("ID", TFieldType::ftInteger).Value = idVersao;
                p.Add("ASSINATURA", TFieldType::ftString).Value =
                    QString::fromLatin1(assinatura->assinatura.toBase64());
                p.Add("CHAVE", TFieldType::ftString).Value = assinatura->idChave;
                p.Add("SHA", TFieldType::ftString).Value = assinatura->sha256;
            });
}

} // namespace korva
