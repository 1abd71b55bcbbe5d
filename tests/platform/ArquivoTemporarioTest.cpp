#include "platform/ArquivoTemporario.h"

#include "tests/support/PastaTemporaria.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>

using namespace korva;

namespace {

// A name holding NUL would be cut there by the system: "b.txt\0x" names b.txt, and its
// temporary file the existing ".b.txt" (so no name is ever free) or another file beside it.
TEST(ArquivoTemporario, NomeComNulERecusado) {
    const teste::PastaTemporaria pasta;
    pasta.grava(".b.txt", "ocupado");
    const QByteArray destino = QFile::encodeName(pasta.arquivo("b.txt")) + QByteArray("\0x", 2);

    errno = 0;
    const ArquivoTemporario arquivo(destino);

    EXPECT_FALSE(arquivo.criado());
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(QDir(pasta.caminho()).entryList(QDir::Files | QDir::Hidden), QStringList{".b.txt"});
}

} // namespace
