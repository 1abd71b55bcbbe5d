/*
 * Runs SQL text with :Name parameters over a TSQLConnection and reads its result one row at a
 * time. Prepara marks the parameters, takes a transaction from the connection, prepares the
 * command and binds each value. Abre executes it, reads the column definitions and the first row,
 * and Next reads each later row into the buffer that TField objects point into. Large objects of a
 * row keep their transaction alive. Close, ExecSQL and Abandona give the command back and end only
 * a transaction that is not the connection's active one.
 */
#include "platform/dados/TSQLDataSet.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/FonteBlobServidor.h"
#include "platform/dados/SessaoBanco.h"
#include "platform/dados/TSQLConnection.h"
#include "platform/dados/TextoBanco.h"

#include <QFile>

#include <cmath>

namespace korva {

namespace {

// The text with each ":Name" mark (outside quotes and comments) replaced by "?", and the
// names in order with the place of each mark in the text.
QString MarcaParametros(const QString &texto, QStringList &nomes, QList<qsizetype> &posicoes) {
    QString saida;
    saida.reserve(texto.size());
    QChar aspas;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Inside quotes each character is copied until the same quote character closes them; a
        // doubled quote closes and reopens, with the same result.
        if (!aspas.isNull()) {
            saida += c;
            if (c == aspas)
                aspas = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            aspas = c;
            saida += c;
            continue;
        }
        // A mark needs a letter or underscore right after the colon and no identifier character or
        // colon before it, so "a:b", "::x" and "12:30" stay as they are.
        const bool inicioNome =
            i + 1 < texto.size() && (texto[i + 1].isLetter() || texto[i + 1] == '_');
        const bool anteriorIdentificador = i > 0 && (texto[i - 1].isLetterOrNumber() ||
                                                     texto[i - 1] == '_' || texto[i - 1] == ':');
        if (c == ':' && inicioNome && !anteriorIdentificador) {
            qsizetype fim = i + 1;
            while (fim < texto.size() && (texto[fim].isLetterOrNumber() || texto[fim] == '_'))
                ++fim;
            // Example: "id = :Id and n > :N" gives names Id and N, text "id = ? and n > ?", and
            // the places of both colons in the original text.
            nomes << texto.mid(i + 1, fim - i - 1);
            posicoes << i;
            saida += '?';
            // Jumps past the name; the loop's ++i then lands on the first character after it.
            i = fim - 1;
            continue;
        }
        saida += c;
    }
    return saida;
}

TipoCampo TipoDe(const DbxColuna &coluna) {
    switch (coluna.tipo) {
    case DBX_INTEIRO:
        return TipoCampo::Inteiro;
    case DBX_REAL:
        return TipoCampo::Real;
    case DBX_DATAHORA:
        return TipoCampo::DataHora;
    case DBX_DATA:
        return TipoCampo::Data;
    case DBX_HORA:
        return TipoCampo::Hora;
    case DBX_BOOLEANO:
        return TipoCampo::Booleano;
    case DBX_BLOB:
        // Blob subtype 1 is text and is decoded as text by TField; every other subtype is binary.
        return coluna.subtipo == 1 ? TipoCampo::BlobTexto : TipoCampo::Blob;
    default:
        return TipoCampo::Texto;
    }
}

// The server's code for a write attempted in a read-only transaction.
constexpr qint64 kIscTransacaoSomenteLeitura = 335544361;

QTime Hora(const DbxDataHora &d) {
    // The driver gives ten-thousandths of a second; dividing by 10 gives milliseconds, so 12345
    // becomes 1234 ms.
    return QTime(d.hora, d.minuto, d.segundo, d.decimosMilesimo / 10);
}

// Dates go as year-month-day text, date-times with milliseconds, booleans as 1 or 0; anything else
// uses QVariant's text.
QString TextoParametro(const QVariant &valor) {
    switch (valor.typeId()) {
    case QMetaType::QDateTime:
        return valor.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz");
    case QMetaType::QDate:
        return valor.toDate().toString("yyyy-MM-dd");
    case QMetaType::Bool:
        return valor.toBool() ? "1" : "0";
    default:
        return valor.toString();
    }
}

} // namespace

EDatabaseError ErroControleDeTransacao(const QString &origem) {
    return EDatabaseError(
        QString("%1: comandos que controlam a transação (COMMIT, ROLLBACK, SET TRANSACTION) não "
                "são aceitos aqui; a transação é conduzida pelo programa.")
            .arg(origem));
}

void RecusaControleDeTransacao(const SessaoBanco &sessao, DbxComando &comando,
                               const QString &origem) {
    // The driver classifies the prepared statement, so the check follows what the server parsed
    // rather than the raw text.
    const int tipo = sessao.driver().tipoComando(&comando);
    if (tipo == DBX_COMANDO_INICIA_TRANSACAO || tipo == DBX_COMANDO_CONFIRMA ||
        tipo == DBX_COMANDO_DESFAZ)
        throw ErroControleDeTransacao(origem);
}

// Names may repeat; Procura and ParamByName find the first match. The returned reference points
// into the list, so a later Add may move the element.
TParam &TParams::Add(const QString &nome, TFieldType tipo) {
    lista.append(TParam{nome, tipo, QVariant(), korva::CaminhoLocal()});
    return lista.last();
}

// Returns null instead of raising, so Prepara can build its own message.
const TParam *TParams::Procura(const QString &nome) const {
    for (const TParam &p : lista)
        if (p.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TParam &TParams::ParamByName(const QString &nome) {
    for (TParam &p : lista)
        if (p.Name.compare(nome, Qt::CaseInsensitive) == 0)
            return p;
    throw EDatabaseError(QString("Parâmetro '%1' não encontrado.").arg(nome));
}

TSQLDataSet::TSQLDataSet() = default;

TSQLDataSet::~TSQLDataSet() {
    Libera();
}

// Changing the text closes an open dataset first, so its rows always belong to the statement in
// texto.
void TSQLDataSet::setCommandText(const QString &novo) {
    if (Active())
        Close();
    texto = novo;
}

void TSQLDataSet::Libera() {
    // The command is freed through the driver of its transaction's session.
    if (comando && transacao)
        transacao->sessao()->driver().liberaComando(comando);
    comando = nullptr;
    // Resets the cursor to closed: end reached, no rows read, no columns and no current row.
    ativoSemCursor = false;
    fim = true;
    linhasLidas = 0;
    definicoes.clear();
    linha.clear();
}

void TSQLDataSet::Prepara(bool somenteLeitura) {
    if (!SQLConnection)
        throw EDatabaseError(QString("%1: nenhuma conexão definida.").arg(Name));
    if (texto.trimmed().isEmpty())
        throw EDatabaseError(QString("%1: nenhum comando SQL definido.").arg(Name));
    // An earlier command is released first, then the parameter names are rebuilt from the current
    // text.
    Libera();
    nomesParametros.clear();
    QList<qsizetype> posicoes;
    const QString marcado = MarcaParametros(texto, nomesParametros, posicoes);
    // A read-only request on a read-committed connection may get the connection's shared read
    // transaction.
    transacao = SQLConnection->TransacaoParaComando(somenteLeitura);
    const SessaoBanco &sessao = *transacao->sessao();
    DbxErro erro{};
    comando =
        sessao.driver().prepara(sessao.conexao(), transacao->handle(),
                                sessao.codifica(marcado).constData(), sessao.dialeto(), &erro);
    if (!comando)
        sessao.levanta(erro, texto);
    // Transaction control is refused after preparation but before anything runs.
    RecusaControleDeTransacao(sessao, *comando, Name);
    const unsigned total = sessao.driver().numeroParametros(comando);
    for (unsigned i = 0; i < total; ++i) {
        // Parameters are matched by order to the mark names, each looked up ignoring case, so a
        // name used twice binds the same value at both places.
        const QString nome = i < unsigned(nomesParametros.size()) ? nomesParametros[i] : QString();
        const TParam *param = Params.Procura(nome);
        if (!param)
            throw EDatabaseError(QString("%1: parâmetro '%2' sem valor.").arg(Name, nome));
        // A parameter with a host file is streamed from that file instead of its Value.
        if (!param->ArquivoHost.vazio()) {
            DefineDeArquivo(i, param->ArquivoHost);
            continue;
        }
        QByteArray bytes;
        // Byte arrays are bound raw; other values that are not null become text encoded by the
        // session, with CaractereGravado consulted at the mark's place in the original text, or
        // true when no place is known.
        if (param->Value.typeId() == QMetaType::QByteArray)
            bytes = param->Value.toByteArray();
        else if (!param->Value.isNull())
            bytes = sessao.codificaValor(TextoParametro(param->Value), param->Name,
                                         i >= unsigned(posicoes.size()) ||
                                             CaractereGravado(texto, posicoes[i]));
        // A null Value passes a null pointer with length 0.
        if (sessao.driver().defineParametro(comando, i,
                                            param->Value.isNull() ? nullptr : bytes.constData(),
                                            unsigned(bytes.size()), &erro) != 0)
            sessao.levanta(erro);
    }
}

void TSQLDataSet::Abandona() {
    Libera();
    // Rolls back only a transaction that is not the connection's active one and that nothing else
    // holds, such as a row's large object or the shared read; its own failure is swallowed so the
    // exception that led here propagates.
    std::shared_ptr<TransacaoBanco> usada = std::move(transacao);
    transacao.reset();
    if (usada && usada != SQLConnection->TransacaoAtiva() && usada.use_count() == 1) {
        try {
            usada->desfaz();
        } catch (const EDatabaseError &) {
            // the failure that brought us here is the one to tell
        }
    }
}

void TSQLDataSet::DefineDeArquivo(unsigned indice, const korva::CaminhoLocal &caminho) {
    QFile arquivo(caminho.texto());
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EDatabaseError(QString("%1: não foi possível ler %2: %3")
                                 .arg(Name, caminho.exibido(), arquivo.errorString()));
    // The driver pulls the file through this callback, which returns QFile::read's count: 0 at the
    // end, -1 on error.
    auto le = [](void *contexto, void *destino, size_t tamanho) -> int64_t {
        return static_cast<QFile *>(contexto)->read(static_cast<char *>(destino), qint64(tamanho));
    };
    const SessaoBanco &sessao = *transacao->sessao();
    DbxErro erro{};
    if (sessao.driver().defineParametroFluxo(comando, indice, le, &arquivo, &erro) != 0)
        sessao.levanta(erro);
}

void TSQLDataSet::Open() {
    if (Active())
        return;
    // A read runs in a read-only transaction; a text that writes after all (a procedure
    // that changes rows) is run once more in a read-write one. The server undid the first
    // attempt whole.
    try {
        Abre(true);
    } catch (const EDatabaseError &erro) {
        // Only the read-only-transaction error is retried, now asking for a read-write
        // transaction.
        if (!erro.temCodigo(kIscTransacaoSomenteLeitura))
            throw;
        Abre(false);
    }
}

void TSQLDataSet::Abre(bool somenteLeitura) {
    // Any failure releases the command and lets Abandona roll back a transaction of its own before
    // the exception is raised again.
    try {
        Prepara(somenteLeitura);
        const SessaoBanco &sessao = *transacao->sessao();
        DbxErro erro{};
        if (sessao.driver().executa(comando, &erro) < 0)
            sessao.levanta(erro, texto);
        const unsigned total = sessao.driver().numeroColunas(comando);
        // A statement that returns no columns is refused here; ExecSQL runs such statements.
        if (total == 0)
            throw EDatabaseError(QString("%1: o comando não devolve registros.").arg(Name));
        for (unsigned i = 0; i < total; ++i) {
            DbxColuna coluna{};
            sessao.driver().coluna(comando, i, &coluna);
            definicoes.push_back(
                DefinicaoCampo{sessao.decodifica(coluna.nome, -1), TipoDe(coluna), coluna.escala});
        }
        // The first row is read at once, so fim is already true after Open when the result is
        // empty.
        fim = false;
        LeLinha();
    } catch (...) {
        Abandona();
        throw;
    }
}

void TSQLDataSet::LeLinha() {
    // The server closed the cursor with the transaction it was opened in.
    if (!transacao->ativa()) {
        Abandona();
        throw EDatabaseError(QString("%1: a transação em que o conjunto de dados foi aberto já "
                                     "terminou; abra-o de novo para ler os registros seguintes.")
                                 .arg(Name));
    }
    const SessaoBanco &sessao = *transacao->sessao();
    const DbxDriver &driver = sessao.driver();
    DbxErro erro{};
    // Below 0 is an error, 0 is past the last row, and above 0 is a row.
    const int resultado = driver.proxima(comando, &erro);
    if (resultado < 0)
        sessao.levanta(erro);
    if (resultado == 0) {
        fim = true;
        return;
    }
    ++linhasLidas;
    // TField objects point into this buffer, which is why they stay valid only until the dataset
    // moves.
    linha.assign(definicoes.size(), ValorCampo{});
    for (unsigned i = 0; i < definicoes.size(); ++i) {
        DbxValor v{};
        driver.valor(comando, i, &v);
        QVariant &dado = linha[i].dado;
        switch (v.tipo) {
        case DBX_TEXTO:
            dado = sessao.decodifica(v.texto, v.tamanho);
            break;
        case DBX_INTEIRO:
            // A scaled integer becomes a double: 1250 with escala -2 gives 12.5.
            if (v.escala == 0)
                dado = qint64(v.inteiro);
            else
                dado = double(v.inteiro) * std::pow(10.0, v.escala);
            break;
        case DBX_BOOLEANO:
            dado = v.inteiro != 0;
            break;
        case DBX_REAL:
            dado = v.real;
            break;
        case DBX_DATAHORA:
            dado =
                QDateTime(QDate(v.dataHora.ano, v.dataHora.mes, v.dataHora.dia), Hora(v.dataHora));
            break;
        case DBX_DATA:
            dado = QDate(v.dataHora.ano, v.dataHora.mes, v.dataHora.dia);
            break;
        case DBX_HORA:
            dado = Hora(v.dataHora);
            break;
        case DBX_BLOB:
            // The source holds the transaction, so Close and Abandona leave it open while a row's
            // large object is still held.
            linha[i].blob = std::make_shared<FonteBlobServidor>(transacao, v.blob);
            break;
        // Any other type leaves a null QVariant, which reads as NULL.
        default:
            break;
        }
    }
}

void TSQLDataSet::Next() {
    // Before Open or after the last row, Next does nothing.
    if (!comando || fim)
        return;
    LeLinha();
}

void TSQLDataSet::Close() {
    if (!Active())
        return;
    Libera();
    std::shared_ptr<TransacaoBanco> propria = std::move(transacao);
    transacao.reset();
    // The connection's active transaction is left to its owner's Commit or Rollback.
    const bool daConexao = SQLConnection && propria == SQLConnection->TransacaoAtiva();
    // An own transaction that nothing else holds is committed now, so a failure is told.
    if (propria && !daConexao && propria.use_count() == 1 && propria->ativa())
        propria->confirma();
    if (AfterClose)
        AfterClose(*this);
}

int TSQLDataSet::ExecSQL() {
    if (Active())
        Close();
    try {
        Prepara(false);
        const SessaoBanco &sessao = *transacao->sessao();
        DbxErro erro{};
        const int64_t linhas = sessao.driver().executa(comando, &erro);
        if (linhas < 0)
            sessao.levanta(erro, texto);
        // The command is freed, then a transaction of its own is committed so a failure reaches
        // the caller; the connection's active one is left open.
        Libera();
        std::shared_ptr<TransacaoBanco> usada = std::move(transacao);
        transacao.reset();
        if (usada != SQLConnection->TransacaoAtiva())
            usada->confirma();
        // The driver's 64-bit row count is narrowed to int.
        return int(linhas);
    } catch (...) {
        Abandona();
        throw;
    }
}

TField TSQLDataSet::Fields(int indice) const {
    // Raises before Open, after Close or on an empty result as well as for an index out of range.
    if (indice < 0 || indice >= int(definicoes.size()) || linha.empty())
        throw EDatabaseError(QString("%1: campo %2 fora do intervalo.").arg(Name).arg(indice));
    return TField(definicoes[indice], linha[indice]);
}

TField TSQLDataSet::FieldByName(const QString &nome) const {
    // With repeated column names the first match, ignoring case, wins.
    for (std::size_t i = 0; i < definicoes.size(); ++i)
        if (definicoes[i].nome.compare(nome, Qt::CaseInsensitive) == 0) {
            if (linha.empty())
                throw EDatabaseError(QString("%1: nenhum registro atual.").arg(Name));
            return TField(definicoes[i], linha[i]);
        }
    throw EDatabaseError(QString("%1: campo '%2' não encontrado.").arg(Name, nome));
}

} // namespace korva
