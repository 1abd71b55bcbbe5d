#pragma once

#include "platform/Caminho.h"

#include <QString>

namespace korvalib {

// Writes `destino` as a text file signed with a last line "EAD" + signature + CR LF, where the
// signature covers the digest block of every byte before that line. With `origem` not empty,
// the lines of the text file `origem` (line ends LF or CR LF, a lone CR dropped, the byte 26
// ending the text) are copied; with `origem` empty, `destino`'s own lines (ending at CR LF, CR
// or LF) are signed in place. Every line is written followed by CR LF. `destino` is replaced
// only once all succeeded (see ArquivoSubstituto). Raises on any failure (ErroChave when
// the signing key cannot be read).
void GeraArquivoEAD(const korva::CaminhoLocal &origem, const korva::CaminhoLocal &destino);

} // namespace korvalib
