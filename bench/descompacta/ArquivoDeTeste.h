#pragma once

#include <QString>

#include <cstdint>

// What the benchmark archive holds.
struct ArquivoDeTeste {
    QString caminho;
    std::int64_t entradas = 0;
    std::int64_t bytesExtraidos = 0;
};

// The benchmark archive under pastaCache: ~200 MB of text-like (deflated) and random (stored)
// files, a few thousand entries, all at the top level. Built on first use (a few tens of
// seconds) and reused afterwards; the same bytes every time. Raises std::runtime_error when it
// cannot be built.
ArquivoDeTeste GaranteArquivoDeTeste(const QString &pastaCache);
