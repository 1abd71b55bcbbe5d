#pragma once

#include "platform/Caminho.h"

#include <QByteArray>
#include <QByteArrayView>

#include <sys/types.h>

// The small files of signing, read and made with care: keys and signature files.
namespace korva {

// The whole content of a regular file of at most `limite` bytes, opened without blocking (a
// FIFO never waits for a writer) and without following a link at its last name. Raises Erro
// naming the path as the user knows it: missing, not a regular file, larger than the limit,
// unreadable.
QByteArray LeArquivoLimitado(const CaminhoLocal &caminho, qint64 limite);

// Makes a new file holding `conteudo` with the mode `modo` (the umask may only take bits
// away); an existing name, a link included, is refused and left alone. Raises Erro naming the
// path; a file that could not be written whole is removed.
void CriaArquivoNovo(const CaminhoLocal &caminho, QByteArrayView conteudo, mode_t modo);

} // namespace korva
