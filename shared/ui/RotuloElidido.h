#pragma once

#include <QLabel>

namespace korva {

// A one-line label that keeps its whole text (text() answers it) but, when the text is wider
// than the label, shows it cut with "…" at the end and the whole text as its tooltip: a fixed
// window keeps its size whatever a status, a name or a path holds.
class RotuloElidido : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;

    // Whether the text is wider than the label.
    bool Elidido() const;

protected:
    bool event(QEvent *evento) override;
    void paintEvent(QPaintEvent *evento) override;
};

} // namespace korva
