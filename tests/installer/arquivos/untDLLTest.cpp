/*
 * Checks ObtemVersaoArquivo: a mode of "BUILD" in any letter case gives four version numbers and
 * any other mode gives three; a file without version data or a missing file gives zeros, and a
 * path on an unmapped drive throws ErroUnidade.
 */
#include "installer/arquivos/untDLL.h"

#include "tests/support/PastaTemporaria.h"

#include "platform/Unidades.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace korva::instalador;

TEST(ObtemVersaoArquivo, ModoBuildEmQualquerCaixaDaQuatroNumeros) {
    // The running test program is the file with version data, so these strings follow the version
    // it is built with.
    const QString programa = QCoreApplication::applicationFilePath();
    EXPECT_EQ(ObtemVersaoArquivo(programa, "BUILD"), "1.0.0.8");
    EXPECT_EQ(ObtemVersaoArquivo(programa, "build"), "1.0.0.8");
    EXPECT_EQ(ObtemVersaoArquivo(programa, ""), "1.0.0");
    EXPECT_EQ(ObtemVersaoArquivo(programa, "OUTRO"), "1.0.0");
}

TEST(ObtemVersaoArquivo, ArquivoSemVersaoDaZeros) {
    korva::teste::PastaTemporaria pasta;
    const QString texto = pasta.grava("leia.txt", "sem versão");
    EXPECT_EQ(ObtemVersaoArquivo(texto, "BUILD"), "0.0.0.0");
    EXPECT_EQ(ObtemVersaoArquivo(texto, ""), "0.0.0");
    // A missing file gives the same zeros as a file without version, not an error.
    EXPECT_EQ(ObtemVersaoArquivo(pasta.arquivo("falta.exe"), "Build"), "0.0.0.0");
}

// An unmapped drive is the drive table's one policy: refused, not read as a file without version.
TEST(ObtemVersaoArquivo, UnidadeSemMapeamentoLevantaErro) {
    EXPECT_THROW(ObtemVersaoArquivo("Q:\\sem\\unidade.exe", "BUILD"), korva::ErroUnidade);
}
