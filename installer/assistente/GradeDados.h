#pragma once

#include <QTableView>

// A read-only data grid: column titles that can be clicked, resized and light up under the
// mouse, a row indicator column marking the current row, cell and row lines, and the Tab key
// moving between cells.
class GradeDados : public QTableView {
    Q_OBJECT

public:
    explicit GradeDados(QWidget *parent = nullptr);

protected:
    void currentChanged(const QModelIndex &atual, const QModelIndex &anterior) override;
};
