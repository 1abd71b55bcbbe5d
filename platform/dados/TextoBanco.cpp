/*
 * Converts text between QString and the database's one-byte encoding. When a character cannot be
 * encoded, it finds in the statement's own text the column the character would go to and whether
 * that value is written or only compared. The locating functions scan the SQL by hand, tracking
 * single-quoted values and parentheses. Small helpers read the name or keyword just before a
 * position and split a parenthesised list at its own commas.
 */
#include "platform/dados/TextoBanco.h"

#include "platform/Cp1252.h"

#include <QList>

#include <cstring>

namespace korva {

namespace {

// Double quotes and dots count so that a quoted or qualified name such as T."Nome" is read whole.
bool CaractereDeIdentificador(QChar c) {
    return c.isLetterOrNumber() || c == '_' || c == '$' || c == '"' || c == '.';
}

// The identifier that ends just before `fim` (blanks skipped), without quotes.
QString IdentificadorAntes(const QString &sql, qsizetype fim) {
    while (fim > 0 && sql[fim - 1].isSpace())
        --fim;
    qsizetype inicio = fim;
    while (inicio > 0 && CaractereDeIdentificador(sql[inicio - 1]))
        --inicio;
    QString nome = sql.mid(inicio, fim - inicio);
    return nome.remove('"');
}

bool TerminaComPalavra(const QString &sql, qsizetype fim, QLatin1String palavra) {
    while (fim > 0 && sql[fim - 1].isSpace())
        --fim;
    const qsizetype inicio = fim - palavra.size();
    // The word must end at `fim` (after blanks) and not be the tail of a longer name: before
    // "VALUES (" it holds, before "XVALUES(" it does not.
    return inicio >= 0 &&
           QStringView(sql).mid(inicio, palavra.size()).compare(palavra, Qt::CaseInsensitive) ==
               0 &&
           (inicio == 0 || !CaractereDeIdentificador(sql[inicio - 1]));
}

// The items of a parenthesised list that opens at `abre`, split at its own commas: not those
// of a nested list or of a quoted value.
QStringList ItensDaLista(const QString &sql, qsizetype abre) {
    QStringList itens;
    QString atual;
    int profundidade = 0;
    bool entreAspas = false;
    for (qsizetype i = abre + 1; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == '\'')
            entreAspas = !entreAspas; // a doubled quote closes and reopens the same value
        if (!entreAspas) {
            // Only the closing parenthesis met at depth zero ends the list; a nested one just
            // lowers the depth. For "(a, f(b, c), 'x,y')" the items are a, f(b, c) and 'x,y',
            // quotes kept.
            if (c == '(')
                ++profundidade;
            else if (c == ')' && profundidade-- == 0)
                break;
            if (c == ',' && profundidade == 0) {
                itens << atual.trimmed();
                atual.clear();
                continue;
            }
        }
        atual += c;
    }
    itens << atual.trimmed();
    return itens;
}

// Whether the word WHERE stands outside quoted values before `posicao`.
bool WhereAntes(const QString &sql, qsizetype posicao) {
    bool entreAspas = false;
    for (qsizetype i = 0; i < posicao && i < sql.size(); ++i) {
        if (sql[i] == '\'')
            entreAspas = !entreAspas;
        else if (!entreAspas &&
                 QStringView(sql).mid(i, 5).compare(u"WHERE", Qt::CaseInsensitive) == 0 &&
                 (i == 0 || !CaractereDeIdentificador(sql[i - 1])) &&
                 (i + 5 >= sql.size() || !CaractereDeIdentificador(sql[i + 5])))
            return true;
    }
    return false;
}

} // namespace

QStringList PrimeirasPalavras(const QString &sql, int quantas) {
    QStringList palavras;
    qsizetype i = 0;
    while (i < sql.size() && palavras.size() < quantas) {
        if (sql[i].isSpace()) {
            ++i;
        } else if (QStringView(sql).mid(i, 2) == u"--") {
            // A line comment skips to its newline, which the next turn passes as a blank; an
            // unterminated one ends the scan.
            i = sql.indexOf('\n', i);
            if (i < 0)
                break;
        } else if (QStringView(sql).mid(i, 2) == u"/*") {
            i = sql.indexOf("*/", i + 2);
            if (i < 0)
                break;
            i += 2;
        } else {
            qsizetype fim = i;
            while (fim < sql.size() && (sql[fim].isLetterOrNumber() || sql[fim] == '_'))
                ++fim;
            if (fim == i)
                break;
            palavras << sql.mid(i, fim - i).toUpper();
            i = fim;
        }
    }
    return palavras;
}

QString DecodificaTextoBanco(const char *dados, qsizetype tamanho) {
    // A negative tamanho means the data ends at its first zero byte.
    return korva::DeCp1252(
        QByteArrayView(dados, tamanho < 0 ? qsizetype(std::strlen(dados)) : tamanho));
}

QString DecodificaTextoBanco(const QByteArray &bytes) {
    return DecodificaTextoBanco(bytes.constData(), bytes.size());
}

bool CodificaTextoBanco(const QString &texto, QByteArray &bytes, qsizetype &posicaoInvalida) {
    bytes.resize(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        // Above 0xFF there is no byte. Of 0x80-0x9F only the five code points Windows-1252 leaves
        // undefined pass, since the other bytes there read back as Windows-1252 characters. "€"
        // (U+20AC) fails; "ç" (U+00E7) becomes byte 0xE7.
        const bool indefinido = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        if (c > 0xFF || (c >= 0x80 && c <= 0x9F && !indefinido)) {
            posicaoInvalida = i;
            return false;
        }
        bytes[i] = char(c);
    }
    return true;
}

QString CampoDoCaractere(const QString &sql, qsizetype posicao) {
    // Where the quoted value holding the character begins, and the parentheses open there.
    QList<qsizetype> abertos;
    qsizetype inicioValor = -1;
    // Only quotes and parentheses before the character matter; parentheses inside quoted values
    // are not counted.
    for (qsizetype i = 0; i < posicao && i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (inicioValor >= 0) {
            if (c == '\'')
                inicioValor = -1; // a doubled quote closes and reopens: the same value
            continue;
        }
        if (c == '\'')
            inicioValor = i;
        else if (c == '(')
            abertos << i;
        else if (c == ')' && !abertos.isEmpty())
            abertos.removeLast();
    }
    if (inicioValor < 0)
        return QString();
    // A doubled quote reopened the value one character on.
    while (inicioValor > 0 && sql[inicioValor - 1] == '\'')
        inicioValor -= 2;
    qsizetype antes = inicioValor;
    while (antes > 0 && sql[antes - 1].isSpace())
        --antes;
    // In "SET A = 'x'" or "WHERE T.B='x'" the name before "=" is the column.
    if (antes > 0 && sql[antes - 1] == '=')
        return IdentificadorAntes(sql, antes - 1);
    if (abertos.isEmpty() || !TerminaComPalavra(sql, abertos.last(), QLatin1String("VALUES")))
        return QString();
    // The value's place in VALUES (...) names the column of the list before it.
    const qsizetype abreValores = abertos.last();
    // Closing the list just before the value and counting its items gives the value's index. In
    // "INSERT INTO T (A, B) VALUES (1, 'x')" the list "(1, )" has two items, so the index is 1 and
    // the column B.
    const int indice = int(ItensDaLista(sql.left(inicioValor) + ")", abreValores).size()) - 1;
    // The column list is the parenthesised one that closes nearest before VALUES. With none, as in
    // "INSERT INTO T VALUES (...)", the search finds nothing and the name is empty.
    qsizetype fechaColunas = abreValores;
    while (fechaColunas > 0 && sql[fechaColunas - 1] != ')')
        --fechaColunas;
    int profundidade = 0;
    // Walking back from that ")" and counting depth finds its own "(", skipping any nested pairs.
    for (qsizetype i = fechaColunas - 1; i >= 0; --i) {
        if (sql[i] == ')')
            ++profundidade;
        else if (sql[i] == '(' && --profundidade == 0) {
            const QStringList colunas = ItensDaLista(sql, i);
            return indice < colunas.size() ? QString(colunas[indice]).remove('"') : QString();
        }
    }
    return QString();
}

bool CaractereGravado(const QString &sql, qsizetype posicao) {
    // In "UPDATE T SET A='x' WHERE B='y'" the first value is written and the second is not.
    const QString comando = PrimeirasPalavras(sql, 1).value(0);
    return (comando == "INSERT" || comando == "UPDATE" || comando == "MERGE") &&
           !WhereAntes(sql, posicao);
}

QString MensagemCaractereInvalido(const QString &texto, qsizetype posicao, const QString &campo,
                                  bool gravado) {
    // A surrogate pair is shown as one code point; a lone high surrogate at the end is shown as it
    // is.
    const char32_t codigo = texto[posicao].isHighSurrogate() && posicao + 1 < texto.size()
                                ? QChar::surrogateToUcs4(texto[posicao], texto[posicao + 1])
                                : texto[posicao].unicode();
    const QString caractere =
        QString("'%1' (U+%2)")
            .arg(QString::fromUcs4(&codigo, 1),
                 QString::number(uint(codigo), 16).toUpper().rightJustified(4, '0'));
    const QString onde = gravado ? (campo.isEmpty() ? QString("gravado no banco de dados")
                                                    : QString("gravado no campo %1").arg(campo))
                                 : (campo.isEmpty() ? QString("usado neste comando")
                                                    : QString("usado com o campo %1").arg(campo));
    return QString("O caractere %1 não pode ser %2: o banco de dados guarda textos em "
                   "ISO8859_1 (Latin-1), que não tem esse caractere.")
        .arg(caractere, onde);
}

} // namespace korva
