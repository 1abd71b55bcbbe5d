#include "MensagemEmail.h"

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

// RFC 2047 "B" words of at most 75 characters, split between whole characters.
QByteArray PalavrasCodificadas(const QString &texto) {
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
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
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

QByteArray CorpoEmail(const QStringList &linhas) {
    QStringList partes;
    for (const QString &linha : linhas)
        partes += linha.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    return partes.join(QStringLiteral("\r\n")).toUtf8();
}

} // namespace korva
