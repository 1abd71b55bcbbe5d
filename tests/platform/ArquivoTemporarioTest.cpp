#include "platform/ArquivoTemporario.h"

#include "tests/support/PastaTemporaria.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace korva;

namespace {

// A name holding NUL would be cut there by the system: "b.txt\0x" names b.txt, and its
// temporary file the existing ".b.txt" (so no name is ever free) or another file beside it.
// Such a name never becomes a host path, so no file is made.
TEST(ArquivoTemporario, NomeComNulERecusado) {
    const teste::PastaTemporaria pasta;
    pasta.grava(".b.txt", "ocupado");
    const QString destino = pasta.arquivo("b.txt") + QChar(0) + "x";

    EXPECT_THROW(ArquivoTemporario{CaminhoLocal(destino)}, ErroUnidade);
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden), QStringList{".b.txt"});
}

} // namespace
