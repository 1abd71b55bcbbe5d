#pragma once

#include "tests/korvalib/BibliotecaKorva.h"
#include "tests/korvalib/CaixasMensagem.h"
#include "tests/korvalib/TextoMM.h"
#include "tests/support/PastaTemporaria.h"

#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace korva::teste {

// A test that calls the library: its exports, a watcher that reads and answers every message
// box it shows, and a fresh folder.
class TesteKorvaLib : public ::testing::Test {
protected:
    // The calling thread's last error, as KorvaUltimoErro hands it out.
    QString ultimoErro() const { return DeCp1252(Resultado(k.KorvaUltimoErro)); }

    const BibliotecaKorva &k = Korva();
    CaixasMensagem caixas;
    PastaTemporaria pasta;
};

} // namespace korva::teste
