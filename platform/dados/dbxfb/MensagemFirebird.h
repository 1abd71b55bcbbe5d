#pragma once

#include "platform/dados/DriverDbx.h"

#include <string>
#include <vector>

#include <firebird/Interface.h>

// A message buffer laid out by its metadata's offsets. Output columns are coerced to the few
// kinds the layer reads (texts as VARCHAR, exact numbers as BIGINT with their scale, floats as
// DOUBLE); input parameters travel as VARCHAR texts that the server converts, except large
// objects, which travel as blob identifiers.
class MensagemFirebird {
public:
    MensagemFirebird() = default;
    ~MensagemFirebird();
    MensagemFirebird(const MensagemFirebird &) = delete;
    MensagemFirebird &operator=(const MensagemFirebird &) = delete;

    void preparaEntrada(Firebird::IMessageMetadata *original, Firebird::CheckStatusWrapper &status);
    void preparaSaida(Firebird::IMessageMetadata *original, Firebird::CheckStatusWrapper &status);

    Firebird::IMessageMetadata *metadados() const { return meta; }
    unsigned char *buffer() { return dados.empty() ? nullptr : dados.data(); }
    unsigned colunas() const { return unsigned(campos.size()); }

    bool defineTexto(unsigned indice, const char *texto, unsigned tamanho);
    bool ehBlob(unsigned indice) const;
    bool defineBlob(unsigned indice, const ISC_QUAD &id);
    bool coluna(unsigned indice, DbxColuna *coluna) const;
    bool valor(Firebird::IUtil &util, unsigned indice, DbxValor *valor) const;

    void marcaLinhaUnica(bool temLinha) { linhaUnica = temLinha; }
    bool consomeLinhaUnica() {
        const bool havia = linhaUnica;
        linhaUnica = false;
        return havia;
    }

private:
    struct Campo {
        std::string nome;
        unsigned tipo;
        int escala;
        int subtipo;
        unsigned tamanho;
        unsigned deslocamento;
        unsigned deslocamentoNulo;
    };
    void prepara(Firebird::IMessageMetadata *original, Firebird::CheckStatusWrapper &status,
                 bool entrada);

    Firebird::IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> dados;
    std::vector<Campo> campos;
    bool linhaUnica = false;
};
