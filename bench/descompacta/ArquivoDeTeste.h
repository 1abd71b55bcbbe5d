#pragma once

#include <QString>

#include <cstdint>

// What the benchmark archive holds.
struct ArquivoDeTeste {
    QString caminho;
    std::int64_t entradas = 0;
    std::int64_t bytesExtraidos = 0;
};

enum class TipoArquivoDeTeste {
    Misto,  // ~200 MB archive: a few thousand text-like and random files of 1 KiB..8 MiB
    Grande, // ~1 GB archive: eight entries of 160 and 256 MiB
    Modulo, // ~500 MB module archive: the mixed kind with two and a half times the entries
};

// A benchmark archive under pastaCache: text-like files deflated, random ones stored, all at
// the top level. Built on first use (up to a minute) and reused afterwards; the same bytes
// every time. Raises std::runtime_error when it cannot be built.
ArquivoDeTeste GaranteArquivoDeTeste(const QString &pastaCache, TipoArquivoDeTeste tipo);

// An archive of `entradas` small text files (1 to 4 KiB, deflated), built and kept the same way.
ArquivoDeTeste GaranteArquivoDePequenos(const QString &pastaCache, int entradas);
