#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace korva {

// The message dialog's four 32 x 32 images, in image-list order: 0 error (red cross),
// 1 question, 2 warning (yellow triangle), 3 information.
QList<QPixmap> ImagensMensagem();

// Glyphs of the dialog's speed buttons, light on the dialog's blue button bar.
QIcon GlifoAjuda();
QIcon GlifoCopiar();
QIcon GlifoEnviarEmail();

} // namespace korva
