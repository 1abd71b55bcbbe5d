/*
 * PublicaModulo checks the request, ensures the signature table exists, then in one transaction
 * finds or creates the module row, inserts or replaces the version's archive, and records its
 * signature. Any exception rolls the transaction back. ListaVersoes streams each stored archive
 * through SHA-256, closes its query, and then checks each version's signature against the trusted
 * keys. AbreBancoModulos must open the connection before either function is called.
 */
#include "publicador/korva-modulo/PublicacaoModulo.h"

#include "platform/Sha256.h"
#include "platform/assinatura/TabelaAssinaturas.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TSQLDataSet.h"

namespace korva {

namespace {

// The same descriptor is passed to StartTransaction, Commit and Rollback.
const TTransactionDesc kTransacao{1, 0};

// The first column of the first row of a query as an integer; nothing without a row or for
// NULL.
std::optional<int> Inteiro(TSQLConnection &conexao, const QString &sql) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(sql);
    consulta.Open();
    if (consulta.IsEmpty() || consulta.Fields(0).IsNull())
        return std::nullopt;
    return consulta.Fields(0).AsInteger();
}

// Blanks alone are refused. Length is counted in QString code units: a 21-character version is
// refused against a limit of 20.
void ConfereTexto(const QString &campo, const QString &valor, qsizetype maximo) {
    if (valor.trimmed().isEmpty() || valor.size() > maximo)
        throw Erro(QStringLiteral("%1 deve ter de 1 a %2 caracteres: \"%3\".")
                       .arg(campo)
                       .arg(maximo)
                       .arg(valor));
}

// The program must be a bare file name, since it is checked for "/", "\\" and ":".
void ConferePedido(const PedidoPublicacao &pedido) {
    ConfereTexto(QStringLiteral("O programa do módulo"), pedido.programa, 60);
    if (pedido.programa.contains(u'/') || pedido.programa.contains(u'\\') ||
        pedido.programa.contains(u':'))
        throw Erro(QStringLiteral("O programa do módulo é um nome de arquivo, sem pasta: \"%1\".")
                       .arg(pedido.programa));
    ConfereTexto(QStringLiteral("A versão"), pedido.versao, 20);
}

struct Modulo {
    int id;
    QString nome;
};

std::optional<Modulo> ProcuraModulo(TSQLConnection &conexao, const QString &programa) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(QStringLiteral("SELECT UC_IDMODULO, NOMEMODULO FROM UC_MODULOS "
                                           "WHERE NOMEEXECUTAVEL = :PROGRAMA"));
    consulta.Params.Add("PROGRAMA", TFieldType::ftString).Value = programa;
    consulta.Open();
    if (consulta.IsEmpty())
        return std::nullopt;
    return Modulo{consulta.Fields(0).AsInteger(), consulta.Fields(1).AsString()};
}

// The name is required only here, for a new module. The new id is the highest existing id plus
// one: with ids 1, 2 and 7 the new module gets 8.
int NovoModulo(TSQLConnection &conexao, const PedidoPublicacao &pedido) {
    ConfereTexto(QStringLiteral("O nome do módulo"), pedido.nome, 60);
    const int id =
        Inteiro(conexao, QStringLiteral("SELECT MAX(UC_IDMODULO) FROM UC_MODULOS")).value_or(0) + 1;
    TSQLDataSet comando;
    comando.SQLConnection = &conexao;
    comando.setCommandText(QStringLiteral("INSERT INTO UC_MODULOS (UC_IDMODULO, NOMEMODULO, "
                                          "NOMEEXECUTAVEL) VALUES (:ID, :NOME, :PROGRAMA)"));
    comando.Params.Add("ID", TFieldType::ftInteger).Value = id;
    comando.Params.Add("NOME", TFieldType::ftString).Value = pedido.nome;
    comando.Params.Add("PROGRAMA", TFieldType::ftString).Value = pedido.programa;
    comando.ExecSQL();
    return id;
}

// MODULO and VERSAO are bound only when the statement mentions :MODULO, which the INSERT does. The
// UPDATE binds just ID and ARQUIVO. The archive is loaded again from its file for the blob.
void GravaVersao(TSQLConnection &conexao, const QString &sql, int idVersao, int idModulo,
                 const PedidoPublicacao &pedido) {
    TSQLDataSet comando;
    comando.SQLConnection = &conexao;
    comando.setCommandText(sql);
    comando.Params.Add("ID", TFieldType::ftInteger).Value = idVersao;
    if (sql.contains(QLatin1String(":MODULO"))) {
        comando.Params.Add("MODULO", TFieldType::ftInteger).Value = idModulo;
        comando.Params.Add("VERSAO", TFieldType::ftString).Value = pedido.versao;
    }
    comando.Params.Add("ARQUIVO").LoadFromFile(pedido.arquivo);
    comando.ExecSQL();
}

// A replaced version keeps its id, module and version text, and only its ARQUIVO is rewritten.
ResultadoPublicacao PublicaNaTransacao(TSQLConnection &conexao, const PedidoPublicacao &pedido) {
    ResultadoPublicacao resultado;
    if (const auto modulo = ProcuraModulo(conexao, pedido.programa)) {
        resultado.idModulo = modulo->id;
        resultado.nomeExistente = modulo->nome;
    } else {
        resultado.idModulo = NovoModulo(conexao, pedido);
        resultado.moduloNovo = true;
    }
    const std::optional<int> existente = NumeroVersao(conexao, resultado.idModulo, pedido.versao);
    // This throws after a new module may have been inserted. PublicaModulo's rollback removes that
    // row.
    if (existente && !pedido.substitui)
        throw ErroVersaoExistente(
            QStringLiteral("A versão %1 de %2 já está no banco; use --substitui para trocá-la.")
                .arg(pedido.versao, pedido.programa));
    if (existente) {
        resultado.idVersao = *existente;
        resultado.substituida = true;
        GravaVersao(conexao,
                    QStringLiteral("UPDATE UC_VERSAO SET ARQUIVO = :ARQUIVO WHERE "
                                   "UC_IDVERSAO = :ID"),
                    resultado.idVersao, resultado.idModulo, pedido);
    } else {
        // The same MAX + 1 numbering as for modules, inside the transaction.
        resultado.idVersao =
            Inteiro(conexao, QStringLiteral("SELECT MAX(UC_IDVERSAO) FROM UC_VERSAO")).value_or(0) +
            1;
        GravaVersao(conexao,
                    QStringLiteral("INSERT INTO UC_VERSAO (UC_IDVERSAO, UC_IDMODULO, VERSAO, "
                                   "ARQUIVO) VALUES (:ID, :MODULO, :VERSAO, :ARQUIVO)"),
                    resultado.idVersao, resultado.idModulo, pedido);
    }
    // Called for unsigned publications too, with an empty optional.
    GravaAssinaturaVersao(conexao, resultado.idVersao, pedido.assinatura);
    return resultado;
}

} // namespace

// Params are cleared first so nothing from an earlier use of the connection remains. Open() runs
// at once, so a connection failure raises here.
void AbreBancoModulos(TSQLConnection &conexao, const QString &banco) {
    conexao.LoginPrompt = false;
    conexao.Params.Clear();
    conexao.Params.Add("Database=" + banco);
    conexao.Params.Add("User_Name=" + TSQLConnection::UsuarioAdministrador());
    conexao.Params.Add("Password=" + TSQLConnection::SenhaAdministrador());
    conexao.Params.Add(QStringLiteral("ServerCharSet=ISO8859_1"));
    conexao.Params.Add(QStringLiteral("sqldialect=3"));
    conexao.Params.Add(QStringLiteral("isolationlevel=ReadCommitted"));
    conexao.Open();
}

ResultadoPublicacao PublicaModulo(TSQLConnection &conexao, const PedidoPublicacao &pedido) {
    ConferePedido(pedido);
    // Runs before StartTransaction, outside the transaction that the rollback below covers.
    CriaTabelaAssinaturas(conexao);
    conexao.StartTransaction(kTransacao);
    try {
        const ResultadoPublicacao resultado = PublicaNaTransacao(conexao, pedido);
        conexao.Commit(kTransacao);
        return resultado;
    } catch (...) {
        conexao.Rollback(kTransacao);
        throw;
    }
}

// Rows come ordered by program, then by version id.
QList<VersaoPublicada> ListaVersoes(TSQLConnection &conexao, const ChavesConfiaveis &chaves) {
    TSQLDataSet consulta;
    consulta.SQLConnection = &conexao;
    consulta.setCommandText(QStringLiteral(
        "SELECT M.NOMEEXECUTAVEL, M.NOMEMODULO, V.VERSAO, V.UC_IDVERSAO, V.ARQUIVO FROM "
        "UC_MODULOS M JOIN UC_VERSAO V ON (M.UC_IDMODULO = V.UC_IDMODULO) ORDER BY "
        "M.NOMEEXECUTAVEL, V.UC_IDVERSAO"));
    consulta.Open();
    QList<VersaoPublicada> versoes;
    for (; !consulta.Eof(); consulta.Next()) {
        VersaoPublicada versao{consulta.Fields(0).AsString(),
                               consulta.Fields(1).AsString(),
                               consulta.Fields(2).AsString(),
                               consulta.Fields(3).AsInteger(),
                               0,
                               {},
                               {}};
        // A version without an archive keeps size 0 and an empty SHA-256.
        if (const auto &blob = consulta.LinhaAtual()[4].blob) {
            Sha256Continuo resumo;
            blob->Le([&](const char *dados, std::size_t tamanho) {
                resumo.acrescenta(dados, tamanho);
                versao.tamanho += qint64(tamanho);
            });
            versao.sha256 = resumo.conclui();
        }
        versoes.append(versao);
    }
    // Closed before the signature checks, which run their own queries on the connection.
    consulta.Close();
    for (VersaoPublicada &versao : versoes) {
        const AssinaturaDaVersao lida = ConfereAssinaturaDaVersao(conexao, versao.idVersao, chaves);
        // A stored signature is checked against the SHA-256 just computed. Without one, the state
        // read from the table stands.
        versao.assinatura =
            lida.assinatura ? ConfereArquivoAssinado(lida.situacao, *lida.assinatura, versao.sha256)
                            : lida.situacao;
    }
    return versoes;
}

} // namespace korva
