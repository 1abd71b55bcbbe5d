#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace korva {

enum class PrioridadeEmail { Alta, Normal, Baixa };

// An e-mail as the sender composes it. Addresses are bare ("nome@dominio"); blind copies are
// envelope recipients only and never appear in the headers. Attachments are host paths, read
// from disk while the message is sent.
struct MensagemEmail {
    QString remetente;
    QStringList destinatarios;
    QStringList copiaOculta;
    QString assunto;
    QStringList corpo; // lines of the text
    PrioridadeEmail prioridade = PrioridadeEmail::Normal;
    QStringList anexos;
};

// The addresses of an address list: separated by commas or semicolons, blanks around them
// dropped, "Nome <endereco>" reduced to the address, empty items skipped.
QStringList EnderecosDaLista(const QString &lista);

// Whether a bare address can go into a header and the envelope as it stands: not empty, and
// free of blanks, control characters (CR and LF included, and those above ASCII such as
// U+0085, the next-line character), commas, semicolons, quotes and angle brackets.
bool EnderecoSeguro(const QString &endereco);

// The header lines of the message (Date, From, To, Subject, Message-ID, X-Priority), each
// without its line end. A subject holding anything but printable ASCII, or "=?" (which a reader
// would take for the start of an encoded word), is encoded as RFC 2047 words; its line breaks
// become blanks, so no text starts a new header.
QList<QByteArray> CabecalhosEmail(const MensagemEmail &mensagem, const QDateTime &momento);

// Whether a file name can name an attachment: not empty and free of control characters (CR
// and LF included), which would start new header lines.
bool NomeAnexoSeguro(const QString &nome);

// The Content-Disposition header of an attachment named `nome`, as header lines without their
// line ends (the later ones folded, starting with a blank): "attachment", a plain-ASCII
// "filename" for old readers (characters it cannot hold become "_"), and the exact name as an
// RFC 2231 "filename*" parameter in UTF-8, split into numbered sections when long.
QList<QByteArray> DisposicaoAnexo(const QString &nome);

// The text of the body: the lines joined by CR LF; a CR or LF inside a line breaks it too.
QByteArray CorpoEmail(const QStringList &linhas);

} // namespace korva
