#pragma once

#include "BibliotecaKorva.h"
#include "CaixasMensagem.h"
#include "PastaTemporaria.h"

#include <gtest/gtest.h>

namespace korva::teste {

// A test that calls the library: its exports, a watcher that reads and answers every message
// box it shows, and a fresh folder.
class TesteKorvaLib : public ::testing::Test {
protected:
    const BibliotecaKorva &k = Korva();
    CaixasMensagem caixas;
    PastaTemporaria pasta;
};

} // namespace korva::teste
