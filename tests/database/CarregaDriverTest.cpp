#include "CarregaDriver.h"
#include "EDatabaseError.h"
#include "TSQLConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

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

TEST(CarregaDriver, ParametrosDoArquivoDeConexoesAoConectar) {
    const QString arquivo = QCoreApplication::applicationDirPath() + "/dbxconnections.ini";
    QFile ini(arquivo);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[KORVA]\r\nDatabase=localhost:/korva-do-ini.fdb\r\n");
    ini.close();
    TSQLConnection conexao;
    conexao.ConnectionName = "KORVA";
    conexao.Params.Add("Database=localhost:/korva-da-lista.fdb");
    conexao.LoadParamsOnConnect = true;
    try {
        conexao.Open();
        ADD_FAILURE() << "abriu um banco que não existe";
    } catch (const EDatabaseError &erro) {
        EXPECT_TRUE(erro.mensagem().contains("korva-do-ini.fdb")) << erro.mensagem().toStdString();
    }
    EXPECT_EQ(conexao.Params.Values("Database"), "localhost:/korva-do-ini.fdb");
    QFile::remove(arquivo);
}

// The Firebird client catches SIGTERM for itself once it talks to a server; a program of ours
// still ends on it. (No database is made here: the child of the death test would leave it.)
TEST(CarregaDriver, ProgramaTerminaComSigtermDepoisDeFalarComOServidor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TSQLConnection conexao;
            conexao.Params.Add("Database=localhost:/korva-nao-existe.fdb");
            try {
                conexao.Open();
            } catch (const EDatabaseError &) {
                // the server answered: that is all this needs
            }
            std::raise(SIGTERM);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
