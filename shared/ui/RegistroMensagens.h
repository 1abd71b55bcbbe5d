#pragma once

#include <QLoggingCategory>
#include <QString>

namespace korva {

Q_DECLARE_LOGGING_CATEGORY(lcMensagens)

// One log line (category korva.mensagens) for a message put in front of the user: its number
// (the numbered dialog's; -1 for a plain message box), caption, icon (the icon part of the
// Windows style flags), text, and the caption of the button that answered ("&" dropped; empty
// when nothing answered).
void RegistraMensagem(int numero, const QString &titulo, const QString &texto, unsigned estilo,
                      const QString &resposta);

} // namespace korva
