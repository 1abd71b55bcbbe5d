#include "platform/smtp/MensagemEmail.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace korva {

namespace {

bool AsciiImprimivel(const QString &texto) {
    for (QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

// UTF-8 has no form for half a surrogate pair: a lone half becomes U+FFFD.
QString SemMetadesSoltas(const QString &texto) {
    QString saida = texto;
    for (qsizetype i = 0; i < saida.size(); ++i) {
        if (saida.at(i).isHighSurrogate() && i + 1 < saida.size() &&
            saida.at(i + 1).isLowSurrogate())
            ++i;
        else if (saida.at(i).isSurrogate())
            saida[i] = QChar::ReplacementCharacter;
    }
    return saida;
}

// RFC 2047 "B" words of at most 75 characters, split between whole characters (a surrogate
// pair is one character).
QByteArray PalavrasCodificadas(const QString &original) {
    const QString texto = SemMetadesSoltas(original);
    QByteArray saida;
    QString pedaco;
    auto fecha = [&] {
        if (pedaco.isEmpty())
            return;
        if (!saida.isEmpty())
            saida += "\r\n ";
        saida += "=?UTF-8?B?" + pedaco.toUtf8().toBase64() + "?=";
        pedaco.clear();
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype n = texto.at(i).isHighSurrogate() ? 2 : 1;
        const QString c = texto.mid(i, n);
        if ((pedaco + c).toUtf8().size() > 45)
            fecha();
        pedaco += c;
        i += n - 1;
    }
    fecha();
    return saida;
}

QByteArray Assunto(const QString &assunto) {
    QString limpo = assunto;
    limpo.replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
    // Plain text that reads as an encoded word ("=?...?=") would be decoded by the reader.
    if (AsciiImprimivel(limpo) && limpo.size() <= 900 && !limpo.contains(QStringLiteral("=?")))
        return limpo.toLatin1();
    return PalavrasCodificadas(limpo);
}

// RFC 2231 value characters: letters, digits and "!#$&+-.^_`|~"; everything else as %XX.
QByteArray ValorEstendido(const QString &texto) {
    return texto.toUtf8().toPercentEncoding("!#$&+^`|~", QByteArray(), '%');
}

QByteArray Enderecos(const QStringList &enderecos) {
    QByteArray saida;
    for (const QString &e : enderecos) {
        if (!saida.isEmpty())
            saida += ",\r\n ";
        saida += e.toUtf8();
    }
    return saida;
}

QByteArray NumeroPrioridade(PrioridadeEmail prioridade) {
    switch (prioridade) {
    case PrioridadeEmail::Alta:
        return "1";
    case PrioridadeEmail::Baixa:
        return "5";
    default:
        return "3";
    }
}

} // namespace

QStringList EnderecosDaLista(const QString &lista) {
    QStringList enderecos;
    for (QString item : lista.split(QRegularExpression(QStringLiteral("[,;]")))) {
        item = item.trimmed();
        const qsizetype abre = item.lastIndexOf('<');
        if (abre >= 0 && item.endsWith('>'))
            item = item.mid(abre + 1, item.size() - abre - 2).trimmed();
        if (!item.isEmpty())
            enderecos.append(item);
    }
    return enderecos;
}

bool EnderecoSeguro(const QString &endereco) {
    if (endereco.isEmpty())
        return false;
    for (QChar c : endereco)
        if (c.unicode() <= 0x20 || c.isSpace() || c.category() == QChar::Other_Control ||
            QStringLiteral(",;<>\"()").contains(c))
            return false;
    return true;
}

QList<QByteArray> CabecalhosEmail(const MensagemEmail &mensagem, const QDateTime &momento) {
    const int desvio = momento.offsetFromUtc() / 60;
    const QString fuso = QStringLiteral("%1%2%3")
                             .arg(desvio < 0 ? '-' : '+')
                             .arg(qAbs(desvio) / 60, 2, 10, QChar('0'))
                             .arg(qAbs(desvio) % 60, 2, 10, QChar('0'));
    const QString data =
        QLocale::c().toString(momento, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + fuso;
    const QByteArray dominio = mensagem.remetente.section('@', -1).toUtf8();
    const QByteArray identificador =
        QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + '@' + dominio;
    return {
        "Date: " + data.toLatin1(),
        "From: " + mensagem.remetente.toUtf8(),
        "To: " + Enderecos(mensagem.destinatarios),
        "Subject: " + Assunto(mensagem.assunto),
        "Message-ID: <" + identificador + '>',
        "X-Priority: " + NumeroPrioridade(mensagem.prioridade),
    };
}

bool NomeAnexoSeguro(const QString &nome) {
    if (nome.isEmpty())
        return false;
    for (QChar c : nome)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return false;
    return true;
}

QList<QByteArray> DisposicaoAnexo(const QString &nome) {
    QByteArray simples;
    for (QChar c : nome)
        simples += c.unicode() >= 0x20 && c.unicode() < 0x7F && c != '"' && c != '\\'
                       ? char(c.unicode())
                       : '_';
    // Short enough for one header line, keeping the extension.
    constexpr qsizetype kSimples = 60;
    if (simples.size() > kSimples) {
        const qsizetype ponto = simples.lastIndexOf('.');
        const QByteArray extensao =
            ponto >= 0 && simples.size() - ponto <= 10 ? simples.mid(ponto) : QByteArray();
        simples = simples.left(kSimples - extensao.size()) + extensao;
    }
    QList<QByteArray> linhas = {"Content-Disposition: attachment;",
                                " filename=\"" + simples + "\";"};
    const QByteArray valor = "UTF-8''" + ValorEstendido(nome);
    constexpr qsizetype kSecao = 60;
    if (valor.size() <= kSecao) {
        linhas << " filename*=" + valor;
        return linhas;
    }
    // Sections end between whole %XX triplets.
    qsizetype inicio = 0;
    for (int numero = 0; inicio < valor.size(); ++numero) {
        qsizetype fim = qMin(inicio + kSecao, valor.size());
        if (fim < valor.size() && valor.at(fim - 1) == '%')
            fim -= 1;
        else if (fim < valor.size() && valor.at(fim - 2) == '%')
            fim -= 2;
        linhas << " filename*" + QByteArray::number(numero) +
                      "*=" + valor.mid(inicio, fim - inicio) + (fim < valor.size() ? ";" : "");
        inicio = fim;
    }
    return linhas;
}

QByteArray CorpoEmail(const QStringList &linhas) {
    QStringList partes;
    for (const QString &linha : linhas)
        partes += linha.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    return partes.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace korva
