/*
 * Converts one column value of the current row into the type a caller asks for. TField holds only
 * references to the dataset's definition and value, so it reads whatever that row holds while it
 * exists. Plain values come from the QVariant. A large object is pulled segment by segment through
 * FonteBlob::Le, and AsBytes, Value, AsString and SalvaEmArquivo all reach it that way. AsInteger
 * builds on AsLargeInt, and a conversion that cannot be made raises EDatabaseError quoting the
 * text form and the field name.
 */
#include "platform/dados/TField.h"

#include "platform/Cp1252.h"
#include "platform/GravaArquivo.h"
#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TextoBanco.h"

namespace korva {

FonteBlob::~FonteBlob() = default;

// Keeps references, not copies, so both arguments must outlive this TField.
TField::TField(const DefinicaoCampo &definicao, const ValorCampo &valor)
    : definicao(definicao), valor(valor) {}

QByteArray TField::AsBytes() const {
    // A large object is gathered whole into memory by appending each segment in order;
    // SalvaEmArquivo streams instead, for content that should not be held at once.
    if (valor.blob) {
        QByteArray bytes;
        valor.blob->Le([&](const char *dados, std::size_t tamanho) {
            bytes.append(dados, qsizetype(tamanho));
        });
        return bytes;
    }
    // A plain byte value is returned as stored; anything else goes through its text form.
    if (valor.dado.typeId() == QMetaType::QByteArray)
        return valor.dado.toByteArray();
    // The bytes the text was read from: Windows-1252's characters go back to 0x80-0x9F.
    return korva::ParaCp1252(AsString());
}

QVariant TField::Value() const {
    // A text large object comes back as decoded text and any other as raw bytes, matching the
    // kinds that plain values give.
    if (valor.blob)
        return definicao.tipo == TipoCampo::BlobTexto ? QVariant(AsString()) : QVariant(AsBytes());
    return valor.dado;
}

QString TField::AsString() const {
    // NULL yields a null QString rather than an error.
    if (IsNull())
        return QString();
    // Large-object bytes go through the database text decoding, so this reads the whole object
    // first.
    if (valor.blob)
        return DecodificaTextoBanco(AsBytes());
    switch (definicao.tipo) {
    // Dates and times use a fixed day/month/year layout, the same one that AsDateTime parses back
    // for other types.
    case TipoCampo::DataHora:
        return valor.dado.toDateTime().toString("dd/MM/yyyy HH:mm:ss");
    case TipoCampo::Data:
        return valor.dado.toDate().toString("dd/MM/yyyy");
    case TipoCampo::Hora:
        return valor.dado.toTime().toString("HH:mm:ss");
    case TipoCampo::Inteiro:
        // A negative scale means fixed point and prints -escala decimals: escala -2 and a stored
        // 12.5 give "12.50".
        if (definicao.escala < 0)
            return QString::number(valor.dado.toDouble(), 'f', -definicao.escala);
        return valor.dado.toString();
    case TipoCampo::Booleano:
        // Booleans read as "True" or "False", not QVariant's lowercase text.
        return valor.dado.toBool() ? "True" : "False";
    default:
        return valor.dado.toString();
    }
}

qint64 TField::AsLargeInt() const {
    // NULL counts as 0 here.
    if (IsNull())
        return 0;
    bool ok = false;
    qint64 numero = 0;
    // Unscaled integers convert exactly; scaled integers and reals are rounded to the nearest
    // whole number, so 12.5 gives 13.
    if (definicao.tipo == TipoCampo::Inteiro && definicao.escala == 0)
        numero = valor.dado.toLongLong(&ok);
    else if (definicao.tipo == TipoCampo::Inteiro || definicao.tipo == TipoCampo::Real)
        numero = qRound64(valor.dado.toDouble(&ok));
    else if (definicao.tipo == TipoCampo::Booleano)
        return valor.dado.toBool() ? 1 : 0;
    else
        numero = AsString().trimmed().toLongLong(&ok);
    // ok stays false when the value or its trimmed text is not a whole number, such as text "12a".
    if (!ok)
        throw EDatabaseError(QString("'%1' não é um valor inteiro válido para o campo %2.")
                                 .arg(AsString(), definicao.nome));
    return numero;
}

int TField::AsInteger() const {
    const qint64 numero = AsLargeInt();
    // AsLargeInt's own errors pass through; only the int range is checked here.
    if (numero < INT_MIN || numero > INT_MAX)
        throw EDatabaseError(
            QString("O valor do campo %1 não cabe num inteiro.").arg(definicao.nome));
    return int(numero);
}

double TField::AsFloat() const {
    // NULL counts as 0.0; a value QVariant cannot read as a number raises.
    if (IsNull())
        return 0;
    bool ok = false;
    const double numero = valor.dado.toDouble(&ok);
    if (!ok)
        throw EDatabaseError(QString("'%1' não é um número válido para o campo %2.")
                                 .arg(AsString(), definicao.nome));
    return numero;
}

QDateTime TField::AsDateTime() const {
    // NULL gives an invalid QDateTime rather than an error.
    if (IsNull())
        return QDateTime();
    switch (definicao.tipo) {
    case TipoCampo::DataHora:
        return valor.dado.toDateTime();
    case TipoCampo::Data:
        // A date alone gets midnight; a time alone gets a fixed date part.
        return QDateTime(valor.dado.toDate(), QTime(0, 0));
    case TipoCampo::Hora:
        return QDateTime(QDate(1899, 12, 30), valor.dado.toTime());
    default:
        break;
    }
    // Other types are parsed from their trimmed text in the dd/MM/yyyy HH:mm:ss layout; any other
    // layout raises.
    const QDateTime convertido = QDateTime::fromString(AsString().trimmed(), "dd/MM/yyyy HH:mm:ss");
    if (!convertido.isValid())
        throw EDatabaseError(QString("'%1' não é uma data e hora válida para o campo %2.")
                                 .arg(AsString(), definicao.nome));
    return convertido;
}

void TField::SalvaEmArquivo(
    const korva::CaminhoLocal &caminho,
    const std::function<void(const char *dados, std::size_t tamanho)> &acompanha) const {
    // conclui at the end is what completes the file; an exception from the server or from a write
    // leaves before it is reached.
    korva::GravadorArquivo arquivo(caminho);
    // Each piece is written before acompanha sees it, so the callback never sees data that is not
    // yet in the file.
    const auto grava = [&](const char *dados, std::size_t tamanho) {
        arquivo.escreve(QByteArrayView(dados, qsizetype(tamanho)));
        if (acompanha)
            acompanha(dados, tamanho);
    };
    if (valor.blob) {
        // Segments go straight to the file without being gathered in memory.
        valor.blob->Le(grava);
    } else {
        const QByteArray bytes = AsBytes();
        grava(bytes.constData(), std::size_t(bytes.size()));
    }
    arquivo.conclui();
}

} // namespace korva
