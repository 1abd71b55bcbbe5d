#pragma once

#include <QAbstractTableModel>

namespace korva {

class TClientDataSet;

// The rows of a client dataset as a table for grids: one column per field, headed by the
// field's name, values as text (large objects as "(BLOB)"), the current row selectable.
class ModeloGrade : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ModeloGrade(TClientDataSet &dados, QObject *pai = nullptr);

    int rowCount(const QModelIndex &pai = QModelIndex()) const override;
    int columnCount(const QModelIndex &pai = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao,
                        int papel = Qt::DisplayRole) const override;

private:
    TClientDataSet &dados;
};

} // namespace korva
