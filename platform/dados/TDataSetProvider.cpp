#include "platform/dados/TDataSetProvider.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TSQLDataSet.h"

namespace korva {

TDataSetProvider::TDataSetProvider(QString nome, TSQLDataSet &dataSet, unsigned options)
    : nome(std::move(nome)), conjunto(dataSet), opcoes(options) {}

PacoteDados TDataSetProvider::Fornece(const QString &textoCliente) {
    if (!textoCliente.isEmpty()) {
        if (!(opcoes & poAllowCommandText))
            throw EDatabaseError(
                QString("%1: o provedor não aceita comandos SQL do cliente.").arg(nome));
        conjunto.setCommandText(textoCliente);
    }
    conjunto.Close();
    PacoteDados pacote;
    try {
        conjunto.Open();
        pacote.definicoes = conjunto.Definicoes();
        while (!conjunto.Eof()) {
            pacote.linhas.push_back(conjunto.LinhaAtual());
            conjunto.Next();
        }
    } catch (...) {
        conjunto.Close();
        throw;
    }
    // The large objects keep the dataset's transaction until the client lets them go.
    conjunto.Close();
    return pacote;
}

} // namespace korva
