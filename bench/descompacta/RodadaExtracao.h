#pragma once

#include "ArquivoDeTeste.h"

#include <QString>
#include <QStringList>

#include <functional>

// One side of an extraction benchmark: its command (the destination is appended) and the
// best time and highest peak memory of its runs so far.
struct Lado {
    const char *nome;
    QStringList comando;
    double melhor = 1e300;
    long picoKiB = 0;
};

// One run of a side into a fresh folder: prepara() fills the folder first, the command gets
// destino, and the folder must hold exactly the archive's files afterwards (apart from the
// ignored names). False, with a line on stderr, when the run failed or extracted wrong files.
bool RodaExtracao(Lado &lado, const QString &pasta, const QString &destino,
                  const ArquivoDeTeste &arquivo, const QStringList &ignorados,
                  const std::function<void()> &prepara);

// Reads the file once so that every run starts with it in the page cache.
void AqueceCache(const QString &caminho);

// The folder for generated inputs: the first argument, else $KORVA_BENCH_CACHE, else /tmp.
QString PastaCache(int argc, char **argv);
