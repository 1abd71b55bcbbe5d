#pragma once

#include "platform/dados/TField.h"

#include <QString>

#include <vector>

namespace korva {

class TSQLDataSet;

enum TProviderOption : unsigned { poAllowCommandText = 1u << 0, poUseQuoteChar = 1u << 1 };

// What a provider delivers: the columns and every row; large objects stay on the server,
// each value a source read on demand.
struct PacoteDados {
    std::vector<DefinicaoCampo> definicoes;
    std::vector<std::vector<ValorCampo>> linhas;
};

// Delivers the rows of a dataset to client datasets: runs the client's command text on its
// dataset when the options allow it, else the dataset's own text.
class TDataSetProvider {
public:
    TDataSetProvider(QString nome, TSQLDataSet &dataSet, unsigned options);

    const QString &Name() const { return nome; }
    TSQLDataSet &DataSet() const { return conjunto; }
    unsigned Options() const { return opcoes; }

    // Raises EDatabaseError when the client sends a text that the options refuse, or when
    // the dataset fails. The dataset is left closed.
    PacoteDados Fornece(const QString &textoCliente);

private:
    QString nome;
    TSQLDataSet &conjunto;
    unsigned opcoes;
};

} // namespace korva
