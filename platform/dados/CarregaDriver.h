#pragma once

#include "platform/dados/DriverDbx.h"

#include <QString>

namespace korva {

// Loads a driver library at run time and answers its table of operations, with the client
// library loaded. Windows names map to this system's: "dbxfb.dll" is "libdbxfb.so" (looked
// for beside the program first, then where the build keeps it) and
// "fbclient.dll" is the system's "libfbclient.so.2". A missing library, entry point or client
// library raises EDatabaseError. Each library is loaded once per process.
const DbxDriver &CarregaDriver(const QString &libraryName, const QString &getDriverFunc,
                               const QString &vendorLib);

// The host file names for the Windows names above (a name without ".dll" stays as given).
QString NomeBibliotecaDriver(const QString &libraryName);
QString NomeBibliotecaCliente(const QString &vendorLib);

} // namespace korva
