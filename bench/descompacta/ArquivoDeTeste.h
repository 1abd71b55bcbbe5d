#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the benchmark archive holds.
struct ArquivoDeTeste {
    QString caminho;
    std::int64_t entradas = 0;
    std::int64_t bytesExtraidos = 0;
};

// Entries of the standard benchmark archive.
inline constexpr int kEntradasPadrao = 2500;

// The benchmark archive under pastaCache: text-like (deflated) and random (stored) files, all
// at the top level; the standard 2500 entries make ~200 MB, more entries a larger archive in
// proportion (the first entries are the same). Built on first use and reused afterwards; the
// same bytes every time. Raises std::runtime_error when it cannot be built.
ArquivoDeTeste GaranteArquivoDeTeste(const QString &pastaCache, int entradas = kEntradasPadrao);

// The folder holds exactly the archive's files with their total size, apart from the names
// given.
bool ConfereExtracao(const QString &pasta, const ArquivoDeTeste &arquivo,
                     const QStringList &ignorados = {});
