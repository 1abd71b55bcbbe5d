#include "installer/assistente/GradeDados.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kLarguraIndicador = 12;

// The row indicator column: empty sections, a small triangle beside the current row.
class IndicadorLinha : public QHeaderView {
public:
    explicit IndicadorLinha(QTableView *grade) : QHeaderView(Qt::Vertical, grade), grade(grade) {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(kLarguraIndicador);
        setSectionsClickable(false);
    }

protected:
    void paintSection(QPainter *pintor, const QRect &area, int secao) const override {
        pintor->save();
        pintor->fillRect(area, palette().color(QPalette::Button));
        pintor->setPen(palette().color(QPalette::Mid));
        pintor->drawLine(area.topRight(), area.bottomRight());
        pintor->drawLine(area.bottomLeft(), area.bottomRight());
        if (grade->currentIndex().isValid() && grade->currentIndex().row() == secao) {
            const QPointF centro = QRectF(area).center();
            QPainterPath triangulo;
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
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void GradeDados::currentChanged(const QModelIndex &atual, const QModelIndex &anterior) {
    QTableView::currentChanged(atual, anterior);
    verticalHeader()->viewport()->update(); // the indicator follows the current row
}
