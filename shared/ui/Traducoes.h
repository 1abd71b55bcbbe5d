#pragma once

namespace korva {

// Portuguese for Qt's own texts (file dialogs, print preview, standard buttons) and the
// Brazilian locale for dates and numbers, for the whole process: Qt's qtbase_pt_BR translation
// from its translations folder (the Debian package qt6-translations-l10n; without it Qt's texts
// stay as they are, logged) and QLocale's default. Needs the application object of Qt; a second
// call does nothing.
void CarregaTraducoes();

} // namespace korva
