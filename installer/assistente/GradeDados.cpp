/*
 * Supplies a read-only table view and its row indicator header. GradeDados installs IndicadorLinha
 * as its vertical header and repaints that header whenever the current cell moves. It sends
 * Ctrl+Tab to the focus chain and narrows columns to fit the viewport. It also replaces the
 * viewport's tooltips with the full text of cut cells, unless the model gives its own tooltip.
 */
#include "installer/assistente/GradeDados.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

namespace korva::instalador {

namespace {

// Fixed width of the indicator column, in pixels.
constexpr int kLarguraIndicador = 12;
// Floor below which AjustaColunas never narrows a column.
constexpr int kLarguraMinimaColuna = 48;

// The row indicator column: empty sections, a small triangle beside the current row.
class IndicadorLinha : public QHeaderView {
public:
    explicit IndicadorLinha(QTableView *grade) : QHeaderView(Qt::Vertical, grade), grade(grade) {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(kLarguraIndicador);
        setSectionsClickable(false);
    }

protected:
    // Each row section is painted here: a button-coloured fill, lines on its right and bottom, and
    // the triangle only for the section of the grid's current row. save and restore keep the pen
    // and antialiasing from leaking into other sections.
    void paintSection(QPainter *pintor, const QRect &area, int secao) const override {
        pintor->save();
        pintor->fillRect(area, palette().color(QPalette::Button));
        pintor->setPen(palette().color(QPalette::Mid));
        pintor->drawLine(area.topRight(), area.bottomRight());
        pintor->drawLine(area.bottomLeft(), area.bottomRight());
        if (grade->currentIndex().isValid() && grade->currentIndex().row() == secao) {
            const QPointF centro = QRectF(area).center();
            QPainterPath triangulo;
            // A right-pointing triangle 5 px wide and 8 px tall, centred in the section.
            triangulo.moveTo(centro.x() - 2.5, centro.y() - 4);
            triangulo.lineTo(centro.x() + 2.5, centro.y());
            triangulo.lineTo(centro.x() - 2.5, centro.y() + 4);
            triangulo.closeSubpath();
            pintor->setRenderHint(QPainter::Antialiasing);
            pintor->fillPath(triangulo, palette().color(QPalette::WindowText));
        }
        pintor->restore();
    }

private:
    QTableView *grade;
};

} // namespace

GradeDados::GradeDados(QWidget *parent) : QTableView(parent) {
    // The header is created with the view as its parent.
    setVerticalHeader(new IndicadorLinha(this));
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setStyleSheet("QHeaderView::section:hover { background: #ffe7a2; }");
    setShowGrid(true);
    setTabKeyNavigation(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Rows are the font's height plus 4 px, so they follow the font.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void GradeDados::currentChanged(const QModelIndex &atual, const QModelIndex &anterior) {
    QTableView::currentChanged(atual, anterior);
    // The header does not repaint on its own when the current cell changes; without this update,
    // the triangle would stay on the old row.
    verticalHeader()->viewport()->update(); // the indicator follows the current row
}

void GradeDados::keyPressEvent(QKeyEvent *evento) {
    const bool tab = evento->key() == Qt::Key_Tab || evento->key() == Qt::Key_Backtab;
    // Qt reports Shift+Tab as Backtab, so both keys and the Shift modifier are checked.
    if (tab && evento->modifiers().testFlag(Qt::ControlModifier)) {
        const bool anterior =
            evento->key() == Qt::Key_Backtab || evento->modifiers().testFlag(Qt::ShiftModifier);
        // The widget's own focus chain, not the view's move between cells.
        QWidget::focusNextPrevChild(!anterior);
        return;
    }
    QTableView::keyPressEvent(evento);
}

// Starts from content widths, then repeatedly narrows the widest column until the total fits the
// viewport. For columns of 300 and 200 px in a 400 px viewport, the excess is 100, so column 0
// becomes max(48, 200, 200) = 200, the total becomes 400 and the loop ends.
void GradeDados::AjustaColunas() {
    resizeColumnsToContents();
    const int colunas = horizontalHeader()->count();
    const int disponivel = viewport()->width();
    int total = horizontalHeader()->length();
    while (total > disponivel) {
        int larga = 0;
        // The strict comparison keeps the first column on a tie.
        for (int c = 1; c < colunas; ++c)
            if (columnWidth(c) > columnWidth(larga))
                larga = c;
        int segunda = 0;
        for (int c = 0; c < colunas; ++c)
            if (c != larga)
                segunda = std::max(segunda, columnWidth(c));
        // The new width never goes below the floor or the next widest column, and is no narrower
        // than needed to remove the whole excess.
        const int largura =
            std::max({kLarguraMinimaColuna, segunda, columnWidth(larga) - (total - disponivel)});
        if (largura >= columnWidth(larga))
            break; // every column at its narrowest
        total -= columnWidth(larga) - largura;
        setColumnWidth(larga, largura);
    }
}

QString GradeDados::DicaDaCelula(const QModelIndex &indice) const {
    const QString texto = indice.data().toString();
    // Allows the focus-frame margin plus one pixel on each side; text wider than the cell's
    // rectangle less these margins counts as cut.
    const int margens = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    return fontMetrics().horizontalAdvance(texto) > visualRect(indice).width() - margens
               ? texto
               : QString();
}

// Only tooltip events are handled here. A cell whose model supplies its own tooltip, such as the
// modules' warning, takes the default path. Returning true stops the view from showing its own
// tooltip.
bool GradeDados::viewportEvent(QEvent *evento) {
    if (evento->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(evento);
    const auto *ajuda = static_cast<QHelpEvent *>(evento);
    const QModelIndex indice = indexAt(ajuda->pos());
    if (!indice.isValid() || indice.data(Qt::ToolTipRole).isValid())
        return QTableView::viewportEvent(evento);
    if (const QString dica = DicaDaCelula(indice); !dica.isEmpty())
        QToolTip::showText(ajuda->globalPos(), dica, viewport());
    else
        QToolTip::hideText();
    return true;
}

} // namespace korva::instalador
