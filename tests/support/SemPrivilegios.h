#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

// Runs a step as an unprivileged user when the tests run as root, so that folder permissions
// hold; the saved user lets the test become root again when the object goes.
class SemPrivilegios {
public:
    SemPrivilegios() : eraRoot(::geteuid() == 0) {
        if (eraRoot && ::seteuid(65534) != 0)
            ADD_FAILURE() << "seteuid";
    }
    ~SemPrivilegios() {
        if (eraRoot && ::seteuid(0) != 0)
            ADD_FAILURE() << "seteuid";
    }
    SemPrivilegios(const SemPrivilegios &) = delete;
    SemPrivilegios &operator=(const SemPrivilegios &) = delete;

private:
    bool eraRoot;
};
