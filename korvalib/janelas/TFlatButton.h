#pragma once

#include <QPushButton>

// The flat push button of the KORVA panels. DefinePanelFlatButtons (korvalib.h) makes the
// panel's buttons of exactly this class follow the menu item with the same "Tag" property.
class TFlatButton : public QPushButton {
    Q_OBJECT

public:
    explicit TFlatButton(QWidget *parent = nullptr);
    TFlatButton(const QString &texto, QWidget *parent = nullptr);
};
