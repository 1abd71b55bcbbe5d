#include "tests/support/LeitorMime.h"

#include <QRegularExpression>
#include <QString>

namespace korva::teste {

namespace {

// Splits header lines from the body at the first empty line; folded lines are joined.
QByteArray Cabecalhos(const QByteArray &dados, QList<QByteArray> &linhas,
                      QMap<QByteArray, QByteArray> &mapa) {
    qsizetype fim = dados.indexOf("\r\n\r\n");
    const QByteArray bloco = fim < 0 ? dados : dados.left(fim);
    const QByteArray corpo = fim < 0 ? QByteArray() : dados.mid(fim + 4);
    for (const QByteArray &linha : bloco.split('\n')) {
        const QByteArray l = linha.endsWith('\r') ? linha.chopped(1) : linha;
        if ((l.startsWith(' ') || l.startsWith('\t')) && !linhas.isEmpty())
            linhas.last() += l;
        else
            linhas << l;
    }
    for (const QByteArray &l : linhas) {
        const qsizetype doisPontos = l.indexOf(':');
        if (doisPontos > 0)
            mapa.insert(l.left(doisPontos).trimmed().toLower(), l.mid(doisPontos + 1).trimmed());
    }
    return corpo;
}

QByteArray QuotedPrintable(const QByteArray &texto) {
    QByteArray saida;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (texto[i] == '=' && i + 2 < texto.size() + 1) {
            if (texto.mid(i + 1, 2) == "\r\n") {
                i += 2;
                continue;
            }
            saida += char(texto.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            saida += texto[i];
        }
    }
    return saida;
}

ParteMime Parte(const QByteArray &dados) {
    ParteMime parte;
    QList<QByteArray> linhas;
    QByteArray corpo = Cabecalhos(dados, linhas, parte.cabecalhos);
    const QByteArray codificacao = parte.cabecalhos.value("content-transfer-encoding").toLower();
    if (codificacao == "base64")
        parte.conteudo = QByteArray::fromBase64(corpo);
    else if (codificacao == "quoted-printable")
        parte.conteudo = QuotedPrintable(corpo);
    else
        parte.conteudo = corpo;
    return parte;
}

} // namespace

MensagemMime LeMime(const QByteArray &dados) {
    MensagemMime m;
    const QByteArray corpo = Cabecalhos(dados, m.linhasCabecalho, m.cabecalhos);
    const QRegularExpression fronteira(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto achado = fronteira.match(QString::fromLatin1(m.cabecalhos.value("content-type")));
    if (!achado.hasMatch()) {
        ParteMime unica;
        unica.conteudo = corpo;
        m.partes << unica;
        return m;
    }
    const QByteArray marca = "--" + achado.captured(1).toLatin1();
    QList<QByteArray> pedacos;
    qsizetype inicio = corpo.indexOf(marca);
    while (inicio >= 0) {
        inicio += marca.size();
        if (corpo.mid(inicio, 2) == "--")
            break;
        inicio += 2; // CR LF after the boundary
        const qsizetype proximo = corpo.indexOf("\r\n" + marca, inicio);
        if (proximo < 0)
            break;
        m.partes << Parte(corpo.mid(inicio, proximo - inicio));
        inicio = proximo + 2;
    }
    return m;
}

QString DecodificaCabecalho(const QByteArray &valor) {
    QString texto = QString::fromUtf8(valor);
    const QRegularExpression palavra(QStringLiteral("=\\?UTF-8\\?B\\?([^?]*)\\?=\\s*"),
                                     QRegularExpression::CaseInsensitiveOption);
    qsizetype ultimo = 0;
    QString saida;
    auto it = palavra.globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        saida += texto.mid(ultimo, m.capturedStart() - ultimo);
        saida += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
        ultimo = m.capturedEnd();
    }
    return saida + texto.mid(ultimo);
}

} // namespace korva::teste
