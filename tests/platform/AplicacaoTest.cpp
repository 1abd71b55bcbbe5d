#include "platform/Aplicacao.h"

#include "shared/ui/AplicacaoGravadora.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace korva;

// Without an installed application object the first use fails loudly, and an event handler run
// through ExecutaEvento does not swallow that failure.
TEST(AplicacaoTest, SemObjetoInstaladoFalhaNoPrimeiroUso) {
    InstalaAplicacao(nullptr);
    EXPECT_THROW(Application(), std::logic_error);
    EXPECT_THROW(ExecutaEvento([] { Application().Sleep(1); }), std::logic_error);
    AplicacaoGravadora &gravadora = InstalaGravadora();
    Application().Sleep(5);
    ASSERT_EQ(gravadora.chamadas().size(), 1);
    EXPECT_EQ(gravadora.chamadas()[0].duracao, 5);
}

} // namespace
