#pragma once

#include "korvalib/ead/OpenSsl.h"

namespace korvalib {

// The private key that signs EAD records. Settings: KORVA_EAD_CHAVE names a PEM file holding
// the key and KORVA_EAD_SENHA holds its pass phrase; unset or empty, each falls back to the
// key and pass phrase the build embedded (ChaveEmbutida.h). The file is read as a key file
// (ArquivoChave.h). Raises ErroChave when the key cannot be read (file missing or refused,
// damaged PEM text, wrong pass phrase). The pass phrase is never logged or shown.
ChaveOpenSsl CarregaChaveEAD();

} // namespace korvalib
