#pragma once

#include <sys/types.h>

namespace korva::teste {

// The calling thread reaches files as an ordinary user for the life of the object: when the
// test runs as root, its file-system user and group become those of "nobody" (65534), which
// also drops root's right to write anywhere; otherwise the test already is an ordinary user.
class UsuarioComum {
public:
    UsuarioComum();
    ~UsuarioComum();
    UsuarioComum(const UsuarioComum &) = delete;
    UsuarioComum &operator=(const UsuarioComum &) = delete;

    // The user and group that files made for this user should carry.
    static uid_t uid();
    static gid_t gid();
    // Whether the test may give files to another user than itself.
    static bool podeTrocarDono();
};

} // namespace korva::teste
