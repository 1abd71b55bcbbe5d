// MIME header encoding: for any subject, sender and recipients that pass the address check,
// every header is one logical line (folded lines start with a blank, no bare CR or LF), no
// line passes 998 characters, and a non-ASCII subject is encoded words of at most 75
// characters, each whole UTF-8 on its own, that decode to the subject (a lone half of a
// surrogate pair as U+FFFD). The body has CR LF line ends only.
//
// Input: subject NUL sender NUL recipient list NUL body. The subject is UTF-8, or, when its
// first byte is 0xFE, UTF-16 (lone surrogates included).

#include "fuzz/ApoioFuzz.h"

#include "platform/smtp/MensagemEmail.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cstring>

using namespace korva;
using namespace korva::fuzz;

namespace {

QString Assunto(const QByteArray &bytes) {
    if (!bytes.startsWith('\xFE'))
        return QString::fromUtf8(bytes);
    QString texto((bytes.size() - 1) / 2, Qt::Uninitialized);
    std::memcpy(texto.data(), bytes.constData() + 1, std::size_t(texto.size()) * sizeof(QChar));
    return texto;
}

QStringList Seguros(const QByteArray &lista) {
    QStringList enderecos = EnderecosDaLista(QString::fromUtf8(lista));
    enderecos.removeIf([](const QString &e) { return !EnderecoSeguro(e); });
    return enderecos;
}

// The subject as a reader gets it: UTF-8 holds no half of a surrogate pair, so each lone
// half reads as U+FFFD.
QString ComoLido(QString texto) {
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const bool par =
            i + 1 < texto.size() && texto[i].isHighSurrogate() && texto[i + 1].isLowSurrogate();
        if (par)
            ++i;
        else if (texto[i].isSurrogate())
            texto[i] = QChar::ReplacementCharacter;
    }
    return texto;
}

// CR only in CR LF, LF only after CR.
bool SoCrLf(const QByteArray &texto) {
    for (qsizetype i = 0; i < texto.size(); ++i)
        if ((texto[i] == '\r' && (i + 1 == texto.size() || texto[i + 1] != '\n')) ||
            (texto[i] == '\n' && (i == 0 || texto[i - 1] != '\r')))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho) {
    const QList<QByteArray> campos = Campos(Bytes(dados, tamanho), 4);
    MensagemEmail mensagem;
    mensagem.assunto = Assunto(campos[0]);
    const QStringList remetentes = Seguros(campos[1]);
    mensagem.remetente = remetentes.value(0, QStringLiteral("suporte@korva.example"));
    mensagem.destinatarios = Seguros(campos[2]);

    const QDateTime momento(QDate(2026, 12, 13), QTime(7, 0), Qt::OffsetFromUTC, -10800);
    for (const QByteArray &cabecalho : CabecalhosEmail(mensagem, momento)) {
        Confere(SoCrLf(cabecalho), "um cabeçalho só quebra linha com CR LF", cabecalho.toHex(' '));
        const QList<QByteArray> linhas = cabecalho.split('\n');
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const QByteArray linha = linhas[i].endsWith('\r') ? linhas[i].chopped(1) : linhas[i];
            Confere(i == 0 || linha.startsWith(' '),
                    "a continuação de um cabeçalho começa com branco", cabecalho);
            Confere(linha.size() <= 998, "nenhuma linha de cabeçalho passa de 998 caracteres",
                    QString::number(linha.size()));
        }
        if (!cabecalho.startsWith("Subject: "))
            continue;
        const QString limpo =
            QString(mensagem.assunto).replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), " ");
        const QByteArray valor = cabecalho.mid(9);
        // Printable ASCII goes as it is, unless a reader would take part of it for an
        // encoded word.
        bool simples = limpo.size() <= 900 && !limpo.contains(QStringLiteral("=?"));
        for (QChar c : limpo)
            simples = simples && c.unicode() >= 0x20 && c.unicode() <= 0x7E;
        if (simples) {
            Confere(valor == limpo.toLatin1(), "um assunto ASCII vai como é", valor);
            continue;
        }
        QByteArray decodificado;
        for (const QByteArray &palavra : valor.split('\n')) {
            const QByteArray p = palavra.trimmed();
            Confere(p.size() <= 75 && p.startsWith("=?UTF-8?B?") && p.endsWith("?="),
                    "o assunto é de palavras codificadas de até 75 caracteres", p);
            const QByteArray bytes = QByteArray::fromBase64(p.mid(10, p.size() - 12));
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString lida = utf8(bytes);
            Confere(!utf8.hasError(), "cada palavra codificada é UTF-8 inteiro", lida);
            decodificado += bytes;
        }
        Confere(decodificado == ComoLido(limpo).toUtf8(), "as palavras codificadas dão o assunto",
                QString::fromUtf8(decodificado));
    }
    QStringList corpo;
    for (const QByteArray &linha : campos[3].split('\0'))
        corpo << QString::fromUtf8(linha);
    Confere(SoCrLf(CorpoEmail(corpo)), "o corpo só quebra linha com CR LF");
    return 0;
}
