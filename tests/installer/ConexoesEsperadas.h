#pragma once

#include <QByteArray>

// The older-generation connection files as shipped and as adjusted per edition,
// Windows-1252 with CR LF.
namespace conexoes {

inline QByteArray Dbxconnections(const QByteArray &secao, const QByteArray &database,
                                 const QByteArray &charset, const QByteArray &pasta) {
    return "[" + secao +
           "]\r\n"
           "DriverName=Interbase\r\n"
           "BlobSize=-1\r\n"
           "CommitRetain=False\r\n"
           "Database=" +
           database +
           "\r\n"
           "ErrorResourceFile=\r\n"
           "LocaleCode=0000\r\n"
           "RoleName=RoleName\r\n"
           "ServerCharSet=" +
           charset +
           "\r\n"
           "SQLDialect=3\r\n"
           "Interbase TransIsolation=ReadCommited\r\n"
           "WaitOnLocks=True\r\n"
           "Servidor Aplica\xE7\xE3o=" +
           pasta +
           "\r\n"
           "Servidor Transa\xE7\xE3o=" +
           pasta +
           "\r\n"
           "Extens\xE3o Banco=FDB\r\n";
}

inline const QByteArray kDbxOriginal =
    Dbxconnections("TOND\xC9RA", "LOCALHOST:C:\\KORVAGDB\\TONDERA\\TONDERA.FDB", "ISO8859_1",
                   "C:\\KORVA\\TONDERA");

inline QByteArray Conexoes(const QByteArray &pasta) {
    return "[LOCAL - C]\r\n"
           "Servidor=LOCALHOST:C\r\n"
           "Tipo=Windows\r\n"
           "Aplica\xE7\xE3o=" +
           pasta +
           "\r\n"
           "Status=A\r\n";
}

} // namespace conexoes
