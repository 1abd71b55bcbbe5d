#pragma once

#include <csignal>

// The Firebird client installs its own handlers for SIGTERM and SIGINT (it closes its
// connections and lets the program run on). The program must still end on those signals: the
// handlers in force before a client call are put back after it.
class SinaisPreservados {
public:
    SinaisPreservados() {
        sigaction(SIGTERM, nullptr, &termino);
        sigaction(SIGINT, nullptr, &interrupcao);
    }
    ~SinaisPreservados() {
        sigaction(SIGTERM, &termino, nullptr);
        sigaction(SIGINT, &interrupcao, nullptr);
    }
    SinaisPreservados(const SinaisPreservados &) = delete;
    SinaisPreservados &operator=(const SinaisPreservados &) = delete;

private:
    struct sigaction termino {};
    struct sigaction interrupcao {};
};
