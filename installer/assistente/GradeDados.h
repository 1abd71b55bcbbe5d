#pragma once

#include <QTableView>

namespace korva::instalador {

// A read-only data grid: column titles that can be clicked, resized and light up under the
// mouse, a row indicator column marking the current row, cell and row lines, and the Tab key
// moving between cells; Ctrl+Tab (Ctrl+Shift+Tab) leaves the grid for the next (previous)
// control. A cell whose text is cut shows it whole in its tooltip.
class GradeDados : public QTableView {
    Q_OBJECT

public:
    explicit GradeDados(QWidget *parent = nullptr);

    // Columns as wide as their contents, the widest ones narrowed until all of them fit in the
    // grid: a text that no longer fits is cut with "…" and shown whole in its tooltip.
    void AjustaColunas();
    // The whole text of a cell whose text is cut, for its tooltip; empty when it fits.
    QString DicaDaCelula(const QModelIndex &indice) const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    bool viewportEvent(QEvent *evento) override;
    void currentChanged(const QModelIndex &atual, const QModelIndex &anterior) override;
};

} // namespace korva::instalador
