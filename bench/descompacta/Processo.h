#pragma once

#include <QStringList>

// Wall time and peak resident memory of one child process.
struct Medida {
    double segundos = 0;
    long picoKiB = 0; // the child's ru_maxrss
    bool sucesso = false;
};

// Runs a program with its arguments (the first element, looked up on PATH) through the small
// measuring program (fork, exec, wait4) and answers what it measured.
Medida MedeProcesso(const QStringList &comando);
