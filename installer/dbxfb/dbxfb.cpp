// Database driver library: the Firebird part of the database layer, shipped in the current
// runtime archive and placed beside the installer. It binds the Firebird client library.

#include <firebird/Interface.h>

// Version of the Firebird client library the driver runs on, major * 256 + minor.
extern "C" __attribute__((visibility("default"))) unsigned KorvaDbxfbVersaoCliente() {
    return Firebird::fb_get_master_interface()->getUtilInterface()->getClientVersion();
}
