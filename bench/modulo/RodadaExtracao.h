#pragma once

#include "bench/descompacta/ArquivoDeTeste.h"

#include <QString>
#include <QStringList>

#include <functional>

// One run of a child program into a fresh folder: prepara() fills the folder first, the
// command gets destino appended, and `confere` checks the folder afterwards (an empty answer
// when it is right, else what differs). Answers the wall time, or a negative number (with a
// line on stderr) when the run failed or left the wrong files; raises `picoKiB` to the run's
// peak resident memory.
double RodaNaPasta(const char *nome, const QStringList &comando, const QString &pasta,
                   const QString &destino, const std::function<void()> &prepara,
                   const std::function<QString()> &confere, long &picoKiB);
