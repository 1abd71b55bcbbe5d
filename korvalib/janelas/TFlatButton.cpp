/*
 * Both constructors end in the text one, which makes the QPushButton flat.
 */
#include "korvalib/janelas/TFlatButton.h"

TFlatButton::TFlatButton(QWidget *parent) : TFlatButton(QString(), parent) {}

TFlatButton::TFlatButton(const QString &texto, QWidget *parent) : QPushButton(texto, parent) {
    setFlat(true);
}
