#include "platform/dados/ModeloGrade.h"

#include "platform/dados/TClientDataSet.h"

namespace korva {

ModeloGrade::ModeloGrade(TClientDataSet &dados, QObject *pai)
    : QAbstractTableModel(pai), dados(dados) {
    connect(&dados, &TClientDataSet::DadosAlterados, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ModeloGrade::rowCount(const QModelIndex &pai) const {
    return pai.isValid() || !dados.Active() ? 0 : dados.RecordCount();
}

int ModeloGrade::columnCount(const QModelIndex &pai) const {
    return pai.isValid() || !dados.Active() ? 0 : dados.FieldCount();
}

QVariant ModeloGrade::data(const QModelIndex &indice, int papel) const {
    if (papel != Qt::DisplayRole || !indice.isValid())
        return QVariant();
    const TField campo = dados.Valor(indice.row(), indice.column());
    if (campo.Tipo() == TipoCampo::Blob || campo.Tipo() == TipoCampo::BlobTexto)
        return QStringLiteral("(BLOB)");
    return campo.AsString();
}

QVariant ModeloGrade::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (papel != Qt::DisplayRole || orientacao != Qt::Horizontal || secao < 0 ||
        secao >= dados.FieldCount())
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    return dados.Definicoes()[std::size_t(secao)].nome;
}

} // namespace korva
