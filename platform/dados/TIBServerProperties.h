#pragma once

#include "platform/dados/TStrings.h"

#include <QString>

namespace korva {

// The server's version read through the Firebird services manager. Params takes
// "user_name=..." and "password=..." lines; Active attaches; FetchVersionInfo reads.
// Failures raise EDatabaseError with the server's message.
class TIBServerProperties {
public:
    enum TPropertyOption { Version = 1 };
    struct TVersionInfo {
        QString ServerVersion;
        QString ServerImplementation;
        int ServiceVersion = 0;
    };

    QString ServerName;
    bool LoginPrompt = true;
    TStrings Params;
    unsigned Options = 0;

    bool Active() const { return ativo; }
    void setActive(bool ativar);
    void FetchVersionInfo();
    const TVersionInfo &VersionInfo() const { return versao; }

private:
    bool ativo = false;
    TVersionInfo versao;
};

} // namespace korva
