#include "platform/dados/MensagemServidor.h"

#include "platform/Cp1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

namespace korva {

namespace {

// A name between double quotes: UTF-8 when its bytes are valid UTF-8, else the connection's
// one-byte set. A name of letters in Latin-1 never is valid UTF-8 (a letter is no continuation
// byte).
QString DecodificaNome(QByteArrayView bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8(bytes);
    return utf8.hasError() ? korva::DeCp1252(bytes) : texto;
}

// Whether line and column (from 1) name a place of the text, its end included.
bool DentroDoTexto(qint64 linha, qint64 coluna, const QString &sql) {
    // Counted in bytes of UTF-8, which no character count of the line exceeds.
    const QList<QByteArray> linhas = sql.toUtf8().split('\n');
    return linha >= 1 && linha <= linhas.size() && coluna >= 1 &&
           coluna <= linhas[qsizetype(linha - 1)].size() + 1;
}

} // namespace

QString DecodificaMensagemServidor(const char *texto) {
    const QByteArrayView bytes(texto, qsizetype(std::strlen(texto)));
    QString saida;
    qsizetype inicio = 0;
    while (inicio < bytes.size()) {
        const char delimitador = bytes[inicio];
        const qsizetype fim = (delimitador == '"' || delimitador == '\'')
                                  ? bytes.indexOf(delimitador, inicio + 1)
                                  : -1;
        if (fim < 0) {
            // Up to the next quoted part, in the connection's set.
            qsizetype proximo = inicio + 1;
            while (proximo < bytes.size() && bytes[proximo] != '"' && bytes[proximo] != '\'')
                ++proximo;
            saida += korva::DeCp1252(bytes.sliced(inicio, proximo - inicio));
            inicio = proximo;
            continue;
        }
        const QByteArrayView dentro = bytes.sliced(inicio + 1, fim - inicio - 1);
        saida += QChar(delimitador);
        saida += delimitador == '"' ? DecodificaNome(dentro) : korva::DeCp1252(dentro);
        saida += QChar(delimitador);
        inicio = fim + 1;
    }
    return saida;
}

QString SemPosicoesForaDoTexto(const QString &mensagem, const QString &sql) {
    // " - line L, column C" after a message, or a line "At line L, column C" of its own.
    static const QRegularExpression posicao(
        R"((\n-?At line (-?\d+), column (-?\d+)(?=\n|$))|( - line (-?\d+), column (-?\d+)))");
    QString saida;
    qsizetype copiado = 0;
    for (const QRegularExpressionMatch &achado : posicao.globalMatch(mensagem)) {
        const bool linhaPropria = achado.capturedLength(1) > 0;
        const qint64 linha = achado.captured(linhaPropria ? 2 : 5).toLongLong();
        const qint64 coluna = achado.captured(linhaPropria ? 3 : 6).toLongLong();
        if (DentroDoTexto(linha, coluna, sql))
            continue;
        saida += QStringView(mensagem).mid(copiado, achado.capturedStart() - copiado);
        copiado = achado.capturedEnd();
    }
    saida += QStringView(mensagem).mid(copiado);
    return saida;
}

} // namespace korva
