#pragma once

#include <QString>

namespace korva {

// The server's message texts as the user reads them.

// A message of the server for a connection in a one-byte set. Its values come in that set, but
// names of the metadata may come in UTF-8 (in the key value of a unique violation): a name
// between double quotes is read as UTF-8 when its bytes are valid UTF-8.
QString DecodificaMensagemServidor(const char *texto);

// The message without the positions ("line 3, column 7") that lie outside the statement's
// text: for an unterminated quote or comment the server gives a position it never set.
QString SemPosicoesForaDoTexto(const QString &mensagem, const QString &sql);

} // namespace korva
