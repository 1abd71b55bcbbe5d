#include "platform/dados/CarregaDriver.h"

#include "platform/dados/EDatabaseError.h"
#include "platform/dados/TSQLConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using namespace korva;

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

// The missing client library must be the first one asked for in the process: the case runs
// in a child that starts the program afresh (a threadsafe death test), so whatever the cases
// before it loaded does not count.
TEST(CarregaDriver, BibliotecaClienteAusente) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const QString erro =
                FalhaAoCarregar("dbxfb.dll", "getSQLDriverINTERBASE", "naoexiste.dll");
            // The right one loads afterwards.
            const QString depois =
                FalhaAoCarregar("dbxfb.dll", "getSQLDriverINTERBASE", "fbclient.dll");
            std::fprintf(stderr, "erro: %s\ndepois: %s\n", qPrintable(erro), qPrintable(depois));
            std::exit(erro.contains("biblioteca cliente do Firebird") &&
                              erro.contains("libnaoexiste.so") && depois.isEmpty()
                          ? 0
                          : 1);
        },
        testing::ExitedWithCode(0), "erro: ");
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
