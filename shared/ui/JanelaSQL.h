#pragma once

#include <QDialog>

namespace korva {

// A read-only view of the SQL text attached to a message, with a button that copies it to
// the clipboard. Closed with "Fechar", Escape or its close box.
class JanelaSQL : public QDialog {
    Q_OBJECT
public:
    JanelaSQL(const QString &sql, QWidget *dono);

private:
    void BtnCopiarClick();

    QString sql;
};

} // namespace korva
