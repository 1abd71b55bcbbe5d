#pragma once

#include "platform/Caminho.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <functional>
#include <memory>

namespace korva {

// A large object kept on the server and read on demand, in segments.
class FonteBlob {
public:
    virtual ~FonteBlob();
    // Hands the content to the receiver in pieces of at most 64 KiB, in order.
    virtual void
    Le(const std::function<void(const char *dados, std::size_t tamanho)> &receptor) const = 0;
};

enum class TipoCampo { Texto, Inteiro, Real, DataHora, Data, Hora, Booleano, Blob, BlobTexto };

// What a dataset knows of a column.
struct DefinicaoCampo {
    QString nome;
    TipoCampo tipo = TipoCampo::Texto;
    int escala = 0;
};

// A value of a row: the plain value, or the source of a large object.
struct ValorCampo {
    QVariant dado; // null QVariant for NULL
    std::shared_ptr<const FonteBlob> blob;
    bool IsNull() const { return !blob && dado.isNull(); }
};

// The field of the current row of a dataset, by name. Valid until the dataset moves.
// Conversions that cannot be made raise EDatabaseError naming the field.
class TField {
public:
    TField(const DefinicaoCampo &definicao, const ValorCampo &valor);

    const QString &FieldName() const { return definicao.nome; }
    TipoCampo Tipo() const { return definicao.tipo; }
    bool IsNull() const { return valor.IsNull(); }

    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant Value() const;

    // Writes the content to a host file through korva::GravadorArquivo (a fresh file beside it,
    // renamed over the name when complete, never written through a link); a large object goes in
    // segments, so memory stays bounded whatever its size. Raises EDatabaseError when the server
    // fails, and korva::Erro naming the file as the user knows it and a Portuguese reason when the
    // file cannot be written (the file is then left as it was). `acompanha`, when given, sees every
    // piece in order right after it is written.
    void SalvaEmArquivo(
        const korva::CaminhoLocal &caminho,
        const std::function<void(const char *dados, std::size_t tamanho)> &acompanha = {}) const;

private:
    const DefinicaoCampo &definicao;
    const ValorCampo &valor;
};

} // namespace korva
