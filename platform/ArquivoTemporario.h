#pragma once

#include "platform/Caminho.h"

#include <QByteArray>

#include <cstddef>

#include <sys/types.h>

namespace korva {

// The fresh file of GravadorArquivo (platform/GravaArquivo.h), its only user: every writer of
// the system goes through that one. It holds the new content of a file, written beside its
// target and renamed over it when complete: created exclusively in the target's folder (so the
// rename never crosses file systems, mode `modo` less the umask, open for reading and writing)
// and removed unless confirmed, so the target is never left half written. Works on an encoded
// host path; when a step fails errno tells why. A target name holding NUL is refused (EINVAL),
// and after a run of names already taken the file is not made (EEXIST).
class ArquivoTemporario {
public:
    explicit ArquivoTemporario(const CaminhoLocal &destino, mode_t modo = 0666);
    ~ArquivoTemporario();
    ArquivoTemporario(const ArquivoTemporario &) = delete;
    ArquivoTemporario &operator=(const ArquivoTemporario &) = delete;

    bool criado() const { return descritor >= 0; }
    // The open file, for setting its mode or times before confirming.
    int fd() const { return descritor; }

    bool grava(const char *dados, std::size_t tamanho);
    // Closes the file and renames it over the target.
    bool confirma();

private:
    QByteArray destino;
    QByteArray nome;
    int descritor = -1;
};

} // namespace korva
