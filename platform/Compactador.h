#pragma once

#include "Erro.h"

#include <QString>

#include <memory>

namespace korva {

// An extraction failed: damaged or truncated archive, write error, unsafe entry.
class ErroCompactacao : public Erro {
public:
    using Erro::Erro;
};

// ZIP archiver over libzip, set up the way the system extracts: stored paths ignored (every
// entry lands in the base folder under its last name, "/" and "\" both separators), existing
// files always overwritten, entries chosen by a Windows wildcard mask ("*.*" matches every
// name). Each entry is streamed to a temporary file beside its target and renamed into place,
// so a failure never leaves a half-written file in place of a good one. Entries whose last
// name is empty (folders) are passed over; entries named "." or "..", links and other special
// files are refused. Nothing is ever written outside the base folder. An extracted file keeps
// the entry's modification time and, when the archive has them, its Unix permission bits
// (without write permission for group and others). Memory use does not grow with the archive.
// Host paths throughout.
class Compactador {
public:
    Compactador(QString arquivo, QString pastaBase);
    ~Compactador();
    Compactador(const Compactador &) = delete;
    Compactador &operator=(const Compactador &) = delete;

    // Opens the archive for reading; raises ErroCompactacao when it cannot be opened.
    void Abre();
    // Extracts the entries that match the mask (opening the archive first if needed); raises
    // ErroCompactacao at the first failure, naming the entry. Entries before it stay extracted.
    void ExtraiArquivos(const QString &mascara);
    // The number of entries of the archive, folders included (opening it first if needed).
    qint64 NumeroEntradas();
    void Fecha();

private:
    struct Estado;
    QString arquivo;
    QString pastaBase;
    std::unique_ptr<Estado> estado;
};

// Windows wildcard match of a whole file name: "*" any run of characters, "?" exactly one,
// letters without regard to case; a final ".*" also matches a name without extension, so "*.*"
// matches every name, also one without a dot.
bool CasaMascara(const QString &nome, const QString &mascara);

} // namespace korva
