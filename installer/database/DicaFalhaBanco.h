#pragma once

#include <QString>

namespace korva {
class EDatabaseError;
} // namespace korva

namespace korva::instalador {

// One Portuguese line, written under a database failure's fixed text, that tells the person what
// to check for the failures met most: the administrator's login refused (KORVA_DB_USUARIO and
// KORVA_DB_SENHA), the database file not found on the server, the server not answering or
// refusing, the system's tables missing. Empty for any other failure. database is the attach
// string ("servidor[/porta]:caminho"), whose path is shown as the person typed it.
QString DicaFalhaBanco(const EDatabaseError &erro, const QString &database);

// The text with the hint on a line of its own under it; the text alone without one.
QString ComDica(const QString &texto, const QString &dica);

} // namespace korva::instalador
