#pragma once

#include <QRect>
#include <QString>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace korvalib {

// The pieces the error window and the reconcile dialog share, each named and placed.

// The warning picture (74 x 72) in its framed bevel at the top left.
void ImagemAtencaoEmMoldura(QWidget *pai, QRect moldura);
// "A T E N Ç Ã O", Verdana bold, 19 pixels, maroon.
QLabel *RotuloAtencao(QWidget *pai, const char *nome, QRect area);
// The default notice, bold and centred.
QLabel *RotuloAviso(QWidget *pai, const char *nome, QRect area);
// Puts a notice (lines separated by CR, CR LF or LF) into a notice label: long lines wrap
// between words, and the font shrinks as far as needed for the whole text to fit the label.
void MostraAviso(QLabel *rotulo, const QString &texto);
// A horizontal rule.
QFrame *Regua(QWidget *pai, const char *nome, QRect area);
// The report memo: read-only, no tab stop, flat, background 0xEEEEEE.
QPlainTextEdit *MemoRelatorio(QWidget *pai, const char *nome, QRect area);
// The maker's support contact, bottom left.
QLabel *RotuloContato(QWidget *pai, const char *nome, QRect area);
// A push button with a hand cursor.
QPushButton *BotaoJanela(QWidget *pai, const char *nome, const QString &texto, QRect area);

} // namespace korvalib
