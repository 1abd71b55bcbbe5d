/*
 * Returns a Qt style sheet for the wizard. Buttons get vertical gradients for the rest, hover and
 * pressed states, a focus border colour and a greyed disabled state. Group boxes get a bordered,
 * translucent white fill with the caption placed in the top margin. Pages of a stacked widget are
 * transparent, so the window's own background shows through them.
 */
#include "installer/assistente/EstiloOffice2010Azul.h"

namespace korva::instalador {

QString EstiloOffice2010Azul() {
    return R"(
QPushButton {
    color: #15428b;
    border: 1px solid #8db2e3;
    border-radius: 3px;
    padding: 2px 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f5f9ff, stop:0.45 #e1ebf7, stop:0.5 #d3e2f5, stop:1 #e4eefb);
}
QPushButton:hover {
    border-color: #f1c15f;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #fffbe8, stop:0.45 #ffe7a2, stop:0.5 #ffd86b, stop:1 #ffe6a0);
}
QPushButton:pressed {
    border-color: #c2913d;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1,
        stop:0 #f8c66d, stop:0.5 #f5a847, stop:1 #fbd38c);
}
QPushButton:focus { border-color: #3a72bd; }
QPushButton:disabled { color: #8d8d8d; border-color: #c5cfdb; background: #eef2f7; }
QGroupBox {
    color: #15428b;
    border: 1px solid #8db2e3;
    border-radius: 3px;
    margin-top: 8px;
    background: rgba(255, 255, 255, 110);
}
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QGroupBox:disabled { color: #4a5c5c; }
QCheckBox:disabled, QRadioButton:disabled { color: #4a5c5c; }
QStackedWidget > QWidget { background: transparent; }
)";
}

} // namespace korva::instalador
