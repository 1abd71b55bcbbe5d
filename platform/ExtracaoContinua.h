#pragma once

#include "platform/Compactador.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace korva {

// Extracts a ZIP archive while its bytes arrive, in their order, ahead of the extraction of
// the complete file: each entry (local header, stored or deflated data, data descriptor) is
// inflated and checked (sizes, CRC) into a hidden temporary file of the base folder. Nothing
// becomes visible until Conclui() has read the central directory at the end and found that it
// confirms every entry seen (name, method, sizes, CRC, offset), with no entry outside it and
// none missing from what arrived; then each file is renamed over its name with the mode and
// time the directory gives. The rules are the archiver's (see Compactador): last names only,
// entries chosen by the mask, folders passed over, no link followed, never more written than
// an entry declares, nor more than the free space of the base folder (less the archive, which
// is written beside). Whatever this reader does not follow (encrypted, ZIP64 or other methods,
// a stored entry of unknown size, links and special files, doubtful names, a directory over
// 16 MiB) and any mismatch make it give up: its temporary files go and Conclui() answers
// false, for the caller to extract the complete archive the ordinary way, which refuses what
// must be refused with its own messages. Memory stays flat. Host paths.
class ExtracaoContinua {
public:
    // A file put in place: the size and SHA-256 of the bytes it was given, taken while they
    // were written, so that nobody needs to read the file again for them.
    struct ConteudoExtraido {
        std::uint64_t tamanho = 0;
        QString sha256;
    };

    ExtracaoContinua(const CaminhoLocal &pastaBase, QString mascara,
                     Compactador::MedidorEspaco medidor = {});
    // From now on, entries with a last name the predicate accepts make the reader give up (the
    // complete extraction refuses them).
    void RecusaNomes(Compactador::NomeRecusado recusado);
    // Removes every temporary file not yet renamed.
    ~ExtracaoContinua();
    ExtracaoContinua(const ExtracaoContinua &) = delete;
    ExtracaoContinua &operator=(const ExtracaoContinua &) = delete;

    // The next bytes of the archive, copied and extracted on a thread of this reader, which
    // runs on spare processor time, while the caller goes on; once 8 MiB wait for that
    // thread, the caller extracts the oldest of them itself. Never raises (a failure is
    // giving up).
    void Recebe(const char *dados, std::size_t tamanho);
    // After the last byte (the bytes still waiting are extracted by the caller): true when
    // every chosen entry is now in place, false when the reader gave up (nothing of it is
    // left in the folder).
    bool Conclui();
    // After the last byte, once the extraction has taken every byte received (the caller
    // extracts what still waits): their SHA-256, the archive's digest; nothing when the reader
    // gave up.
    std::optional<QString> Sha256Recebido();
    // After Conclui() answered true: every file it put in place, by its name in the base folder.
    const QHash<QString, ConteudoExtraido> &Extraidos() const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado;
};

} // namespace korva
