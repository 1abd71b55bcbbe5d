#pragma once

#include "ArquivoDeTeste.h"

#include <QString>
#include <QStringList>

#include <functional>

// One side of the module benchmark: its command (the destination is appended) and the best
// time and highest peak memory of its runs so far.
struct Lado {
    const char *nome;
    QStringList comando;
    double melhor = 1e300;
    long picoKiB = 0;
};

// One run of a side into a fresh folder: prepara() fills the folder first, the command gets
// destino, and the folder must hold exactly the archive's files afterwards, each with the size
// and CRC-32 the archive gives (apart from the ignored name). False, with a line on stderr,
// when the run failed or extracted wrong files.
bool RodaExtracao(Lado &lado, const QString &pasta, const QString &destino,
                  const ArquivoDeTeste &arquivo, const QString &ignorado,
                  const std::function<void()> &prepara);
