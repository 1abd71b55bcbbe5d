#pragma once

#include "tests/korvalib/AmbienteTemporario.h"
#include "tests/support/PastaTemporaria.h"

#include "shared/ui/AplicacaoGravadora.h"

#include <QString>

#include <gtest/gtest.h>

namespace korva::teste {

// A test of the library's windows, linked with them: the recorder as application object (its
// modal shows run the scripted actions), the maker's mailboxes set to test values, and a fresh
// folder, which also holds the user's state (the outbox of the reports).
class TesteJanelas : public ::testing::Test {
protected:
    TesteJanelas();
    ~TesteJanelas() override;

    // The message boxes shown so far.
    QList<AplicacaoGravadora::Chamada> mensagens() const;

    static constexpr char Suporte[] = "suporte@teste.example";
    static constexpr char Copia[] = "copia@teste.example";
    static constexpr char Copyright[] = "Copyright © 2026 Teste";

    AplicacaoGravadora &gravadora;
    PastaTemporaria pasta;

private:
    AmbienteTemporario estado;
};

} // namespace korva::teste
