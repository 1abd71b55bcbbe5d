#pragma once

#include <QColor>

namespace korva {

// The look of a boxed control in one state: its single-line border and its background.
struct EstiloCaixa {
    QColor corBorda;
    QColor corFundo;
    bool contorno = true; // the single border is drawn
};

} // namespace korva
