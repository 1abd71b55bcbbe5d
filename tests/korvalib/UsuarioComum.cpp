#include "tests/korvalib/UsuarioComum.h"

#include <sys/fsuid.h>
#include <unistd.h>

namespace korva::teste {

namespace {
constexpr uid_t kNinguem = 65534;
} // namespace

bool UsuarioComum::podeTrocarDono() {
    return ::geteuid() == 0;
}

uid_t UsuarioComum::uid() {
    return podeTrocarDono() ? kNinguem : ::geteuid();
}

gid_t UsuarioComum::gid() {
    return podeTrocarDono() ? gid_t(kNinguem) : ::getegid();
}

// setfsuid and setfsgid act on the calling thread only.
UsuarioComum::UsuarioComum() {
    if (!podeTrocarDono())
        return;
    ::setfsgid(gid());
    ::setfsuid(uid());
}

UsuarioComum::~UsuarioComum() {
    if (!podeTrocarDono())
        return;
    ::setfsuid(0);
    ::setfsgid(0);
}

} // namespace korva::teste
