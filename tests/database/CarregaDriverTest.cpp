#include "CarregaDriver.h"
#include "EDatabaseError.h"

#include <gtest/gtest.h>

namespace {

QString FalhaAoCarregar(const QString &biblioteca, const QString &funcao, const QString &cliente) {
    try {
        CarregaDriver(biblioteca, funcao, cliente);
    } catch (const EDatabaseError &erro) {
        return erro.mensagem();
    }
    return QString();
}

TEST(CarregaDriver, NomesWindowsViramOsDoSistema) {
    EXPECT_EQ(NomeBibliotecaDriver("dbxfb.dll"), "libdbxfb.so");
    EXPECT_EQ(NomeBibliotecaDriver("DBXFB.DLL"), "libdbxfb.so");
    EXPECT_EQ(NomeBibliotecaDriver("/opt/x/libdbxfb.so"), "/opt/x/libdbxfb.so");
    EXPECT_EQ(NomeBibliotecaCliente("fbclient.dll"), "libfbclient.so.2");
    EXPECT_EQ(NomeBibliotecaCliente("gds32.dll"), "libgds32.so");
}

// Each case runs in a process of its own (one ctest entry per test), so the client library
// is not loaded yet when the missing one is asked for.
TEST(CarregaDriver, BibliotecaClienteAusente) {
    const QString erro = FalhaAoCarregar("dbxfb.dll", "getSQLDriverINTERBASE", "naoexiste.dll");
    EXPECT_TRUE(erro.contains("biblioteca cliente do Firebird")) << erro.toStdString();
    EXPECT_TRUE(erro.contains("libnaoexiste.so")) << erro.toStdString();
    // The right one loads afterwards.
    EXPECT_EQ(FalhaAoCarregar("dbxfb.dll", "getSQLDriverINTERBASE", "fbclient.dll"), "");
}

TEST(CarregaDriver, BibliotecaOuPontoDeEntradaAusente) {
    const QString semBiblioteca =
        FalhaAoCarregar("naoexiste.dll", "getSQLDriverINTERBASE", "fbclient.dll");
    EXPECT_TRUE(semBiblioteca.contains("libnaoexiste.so")) << semBiblioteca.toStdString();
    const QString semEntrada = FalhaAoCarregar("dbxfb.dll", "getSQLDriverNADA", "fbclient.dll");
    EXPECT_TRUE(semEntrada.contains("getSQLDriverNADA")) << semEntrada.toStdString();
}

} // namespace
