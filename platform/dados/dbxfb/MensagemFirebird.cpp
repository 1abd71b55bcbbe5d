/*
 * Reshapes the server's description of a statement's parameters or result columns into a simpler
 * layout. It keeps one buffer laid out that way and moves values between that buffer and the
 * layer's DbxColuna and DbxValor records. preparaEntrada or preparaSaida must run first: they
 * build the new metadata, size the buffer and record each field's offsets in campos. Until then
 * every other method finds no field and answers false. Inputs are then filled with defineTexto and
 * defineBlob; outputs are read with coluna and valor.
 */
#include "platform/dados/dbxfb/MensagemFirebird.h"

#include <ibase.h>

#include <cstring>

using namespace Firebird;

namespace {

bool Falhou(const CheckStatusWrapper &status) {
    // Only the error bit counts; warnings alone do not make a call fail.
    return (status.getState() & IStatus::STATE_ERRORS) != 0;
}

// Length of a text parameter: what the column holds, and room for any number or date text.
constexpr unsigned kTextoParametroMinimo = 64;

} // namespace

MensagemFirebird::~MensagemFirebird() {
    if (meta)
        meta->release();
}

void MensagemFirebird::preparaEntrada(IMessageMetadata *original, CheckStatusWrapper &status) {
    prepara(original, status, true);
}

void MensagemFirebird::preparaSaida(IMessageMetadata *original, CheckStatusWrapper &status) {
    prepara(original, status, false);
}

void MensagemFirebird::prepara(IMessageMetadata *original, CheckStatusWrapper &status,
                               bool entrada) {
    if (!original)
        return;
    const unsigned total = original->getCount(&status);
    if (Falhou(status) || total == 0)
        return;
    IMetadataBuilder *construtor = original->getBuilder(&status);
    if (Falhou(status))
        return;
    for (unsigned i = 0; i < total; ++i) {
        // The low bit of a Firebird type only marks the field nullable, so it is cleared before
        // comparing.
        const unsigned tipo = original->getType(&status, i) & ~1u;
        const unsigned tamanho = original->getLength(&status, i);
        if (entrada) {
            // Blob parameters keep their type, so they can receive an id through defineBlob.
            if (tipo == SQL_BLOB)
                continue;
            // Every other parameter becomes a VARCHAR. A text column of 10 bytes gets length 64,
            // one of 200 bytes keeps 200, and an INTEGER or a date gets 64.
            const unsigned texto = (tipo == SQL_TEXT || tipo == SQL_VARYING)
                                       ? std::max(tamanho, kTextoParametroMinimo)
                                       : kTextoParametroMinimo;
            construtor->setType(&status, i, SQL_VARYING);
            construtor->setLength(&status, i, texto);
            // Non-text parameters get character set 0 (NONE); text ones keep their column's set.
            if (tipo != SQL_TEXT && tipo != SQL_VARYING)
                construtor->setCharSet(&status, i, 0);
            construtor->setScale(&status, i, 0);
            continue;
        }
        switch (tipo) {
        case SQL_TEXT:
            construtor->setType(&status, i, SQL_VARYING);
            break;
        case SQL_SHORT:
        case SQL_LONG:
            // Small integers widen to 64 bits and keep their scale. A NUMERIC(9,2) value 123.45,
            // stored as 12345 with scale -2, reads as INT64 12345, and valor passes escala -2
            // along.
            construtor->setType(&status, i, SQL_INT64);
            construtor->setLength(&status, i, sizeof(ISC_INT64));
            break;
        case SQL_FLOAT:
        case SQL_D_FLOAT:
            construtor->setType(&status, i, SQL_DOUBLE);
            construtor->setLength(&status, i, sizeof(double));
            break;
        default:
            break;
        }
    }
    // The builder is released whether or not the metadata was made; on failure campos stays empty.
    meta = construtor->getMetadata(&status);
    construtor->release();
    if (Falhou(status))
        return;
    // One zeroed buffer holds the whole message; each field sits at its offset, with a short null
    // flag at its own offset.
    dados.assign(meta->getMessageLength(&status), 0);
    for (unsigned i = 0; i < total; ++i) {
        Campo campo{original->getAlias(&status, i), meta->getType(&status, i) & ~1u,
                    meta->getScale(&status, i),     meta->getSubType(&status, i),
                    meta->getLength(&status, i),    meta->getOffset(&status, i),
                    meta->getNullOffset(&status, i)};
        if (campo.nome.empty())
            campo.nome = original->getField(&status, i);
        campos.push_back(std::move(campo));
        // Every parameter starts NULL, blobs included, until a value is set.
        if (entrada)
            *reinterpret_cast<short *>(&dados[campos.back().deslocamentoNulo]) = -1;
    }
}

bool MensagemFirebird::defineTexto(unsigned indice, const char *texto, unsigned tamanho) {
    if (indice >= campos.size())
        return false;
    const Campo &campo = campos[indice];
    auto *nulo = reinterpret_cast<short *>(&dados[campo.deslocamentoNulo]);
    // A null pointer makes the field NULL; this is accepted for any field type.
    if (!texto) {
        *nulo = -1;
        return true;
    }
    // Only VARYING fields take text, and no longer than their declared length. A 70-byte text for
    // a length-64 field is refused and the field is left as it was.
    if (campo.tipo != SQL_VARYING || tamanho > campo.tamanho)
        return false;
    *nulo = 0;
    // A VARYING value is a 2-byte length followed by the bytes: "123" is stored as length 3 and
    // those three bytes.
    auto *varchar = &dados[campo.deslocamento];
    const unsigned short comprimento = (unsigned short)tamanho;
    std::memcpy(varchar, &comprimento, sizeof comprimento);
    std::memcpy(varchar + sizeof comprimento, texto, tamanho);
    return true;
}

bool MensagemFirebird::ehBlob(unsigned indice) const {
    return indice < campos.size() && campos[indice].tipo == SQL_BLOB;
}

bool MensagemFirebird::defineBlob(unsigned indice, const ISC_QUAD &id) {
    if (!ehBlob(indice))
        return false;
    const Campo &campo = campos[indice];
    *reinterpret_cast<short *>(&dados[campo.deslocamentoNulo]) = 0;
    std::memcpy(&dados[campo.deslocamento], &id, sizeof id);
    return true;
}

bool MensagemFirebird::coluna(unsigned indice, DbxColuna *coluna) const {
    if (indice >= campos.size())
        return false;
    const Campo &campo = campos[indice];
    // The name points into this message's field list and stays valid only while the message does.
    coluna->nome = campo.nome.c_str();
    coluna->escala = campo.escala;
    coluna->subtipo = campo.subtipo;
    coluna->tamanho = campo.tamanho;
    switch (campo.tipo) {
    case SQL_VARYING:
        coluna->tipo = DBX_TEXTO;
        break;
    case SQL_INT64:
        coluna->tipo = DBX_INTEIRO;
        break;
    case SQL_DOUBLE:
        coluna->tipo = DBX_REAL;
        break;
    case SQL_TIMESTAMP:
        coluna->tipo = DBX_DATAHORA;
        break;
    case SQL_TYPE_DATE:
        coluna->tipo = DBX_DATA;
        break;
    case SQL_TYPE_TIME:
        coluna->tipo = DBX_HORA;
        break;
    case SQL_BLOB:
        coluna->tipo = DBX_BLOB;
        break;
    case SQL_BOOLEAN:
        coluna->tipo = DBX_BOOLEANO;
        break;
    default:
        coluna->tipo = DBX_NULO;
        break;
    }
    return true;
}

bool MensagemFirebird::valor(IUtil &util, unsigned indice, DbxValor *valor) const {
    if (indice >= campos.size())
        return false;
    const Campo &campo = campos[indice];
    *valor = {};
    // A nonzero null flag answers DBX_NULO whatever the column's type.
    if (*reinterpret_cast<const short *>(&dados[campo.deslocamentoNulo]) != 0) {
        valor->tipo = DBX_NULO;
        return true;
    }
    const unsigned char *p = &dados[campo.deslocamento];
    DbxColuna coluna{};
    this->coluna(indice, &coluna);
    valor->tipo = coluna.tipo;
    valor->escala = campo.escala;
    auto data = [&](ISC_DATE d) {
        unsigned a, m, dia;
        util.decodeDate(d, &a, &m, &dia);
        valor->dataHora.ano = int(a);
        valor->dataHora.mes = int(m);
        valor->dataHora.dia = int(dia);
    };
    auto hora = [&](ISC_TIME t) {
        unsigned h, mi, s, f;
        util.decodeTime(t, &h, &mi, &s, &f);
        valor->dataHora.hora = int(h);
        valor->dataHora.minuto = int(mi);
        valor->dataHora.segundo = int(s);
        // Firebird times count fractions of a second in ten-thousandths, which this field keeps.
        valor->dataHora.decimosMilesimo = int(f);
    };
    switch (campo.tipo) {
    case SQL_VARYING: {
        unsigned short comprimento;
        std::memcpy(&comprimento, p, sizeof comprimento);
        // The text points into this message's buffer and has no terminating zero; tamanho gives
        // its byte count.
        valor->texto = reinterpret_cast<const char *>(p + sizeof comprimento);
        valor->tamanho = comprimento;
        break;
    }
    case SQL_INT64:
        std::memcpy(&valor->inteiro, p, sizeof(int64_t));
        break;
    case SQL_DOUBLE:
        std::memcpy(&valor->real, p, sizeof(double));
        break;
    case SQL_BOOLEAN:
        valor->inteiro = *p ? 1 : 0;
        break;
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, p, sizeof ts);
        data(ts.timestamp_date);
        hora(ts.timestamp_time);
        break;
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, p, sizeof d);
        data(d);
        break;
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, p, sizeof t);
        hora(t);
        break;
    }
    case SQL_BLOB:
        // Only the blob's 8-byte id is answered; tamanho 8 marks its length.
        std::memcpy(valor->blob, p, 8);
        valor->tamanho = 8;
        break;
    default:
        valor->tipo = DBX_NULO;
        break;
    }
    return true;
}
