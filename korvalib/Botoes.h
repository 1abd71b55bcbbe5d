#pragma once

class QWidget;

namespace korvalib {

// Makes shortcut buttons follow the menu commands with the same "Tag": each button takes the
// state of the matching menu items (see korvalib.h for the search order). A null menu, tool
// bar or panel has nothing in it.

// Every action of the tool bar takes the enabled and then the visible state.
void SincronizaBarra(QWidget *menu, QWidget *barra);
// Every direct child of the panel whose class name is exactly "TFlatButton" takes the
// enabled state.
void SincronizaPainel(QWidget *menu, QWidget *painel);

} // namespace korvalib
