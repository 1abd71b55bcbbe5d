#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>

namespace korva::teste {

// A message read back: its header lines unfolded, and its parts decoded.
struct ParteMime {
    QMap<QByteArray, QByteArray> cabecalhos; // names in lower case
    QByteArray conteudo;                     // after base64 or quoted-printable
};

struct MensagemMime {
    QList<QByteArray> linhasCabecalho; // as received, each unfolded
    QMap<QByteArray, QByteArray> cabecalhos;
    QList<ParteMime> partes; // the parts of a multipart body, or the body as one part
};

MensagemMime LeMime(const QByteArray &dados);

// A header value with its RFC 2047 words decoded.
QString DecodificaCabecalho(const QByteArray &valor);

} // namespace korva::teste
