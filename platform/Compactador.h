#pragma once

#include "platform/Caminho.h"
#include "platform/Erro.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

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
// files are refused, and so is the whole archive before anything is written. Nothing is ever
// written outside the base folder, and never more than an entry declares: an entry whose data
// run past its declared size fails, and an extraction that would not fit in the free space of
// the base folder is refused before it starts. An extracted file keeps
// the entry's modification time and, when the archive has them, its Unix permission bits
// (without write permission for group and others). Deflated entries are inflated with a fast
// inflater and their size and CRC checked here; memory use does not grow with the archive.
// Host paths throughout.
class Compactador {
public:
    // Free bytes on the file system of a host folder; nothing when unknown.
    using MedidorEspaco = std::function<std::optional<std::uint64_t>(const CaminhoLocal &pasta)>;
    // Whether a last name is the caller's own (a file of its state the archive must not put in
    // place): such an entry is refused as unsafe, like "..".
    using NomeRecusado = std::function<bool(const QString &nome)>;

    // `medidor` tells the free space of the base folder (the file system's own figure unless
    // given).
    Compactador(CaminhoLocal arquivo, CaminhoLocal pastaBase, MedidorEspaco medidor = {});
    ~Compactador();
    Compactador(const Compactador &) = delete;
    Compactador &operator=(const Compactador &) = delete;

    // From now on, entries with a last name the predicate accepts are refused.
    void RecusaNomes(NomeRecusado recusado) { recusados = std::move(recusado); }
    // Opens the archive for reading; raises ErroCompactacao when it cannot be opened.
    void Abre();
    // Extracts the entries that match the mask (opening the archive first if needed), large
    // archives on several threads; raises ErroCompactacao for the first failed entry in
    // archive order, naming it. Entries before it stay extracted, and so may entries after it.
    void ExtraiArquivos(const QString &mascara);
    // Reads, inflates and checks (size, CRC) the entries that match the mask as ExtraiArquivos
    // would, on the same threads, and writes nothing: whether the archive is sound, and how
    // fast extraction could be if writing the files cost nothing. Raises ErroCompactacao as
    // ExtraiArquivos does.
    void ConfereArquivos(const QString &mascara);
    // The number of entries of the archive, folders included (opening it first if needed).
    qint64 NumeroEntradas();
    void Fecha();

private:
    struct Estado;
    CaminhoLocal arquivo;
    CaminhoLocal pastaBase;
    MedidorEspaco medidor;
    NomeRecusado recusados;
    std::unique_ptr<Estado> estado;
};

// Windows wildcard match of a whole file name: "*" any run of characters, "?" exactly one,
// letters without regard to case; a final ".*" also matches a name without extension, so "*.*"
// matches every name, also one without a dot.
bool CasaMascara(const QString &nome, const QString &mascara);

} // namespace korva
