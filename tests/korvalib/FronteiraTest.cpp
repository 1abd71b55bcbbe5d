#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <cctype>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <thread>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's allocator interface (GCC's runtime exports it without shipping its header).
extern "C" int __sanitizer_get_ownership(const volatile void *p);
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korva::teste {
namespace {

using Fronteira = TesteKorvaLib;

// Whether the allocator still holds the block that starts at `bloco`. Under AddressSanitizer its
// allocator answers; otherwise the block is larger than 32 MiB, which glibc always maps on
// its own and unmaps as soon as it is released.
bool BlocoEmUso(const void *bloco) {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_ownership(bloco) != 0;
#else
    const long pagina = sysconf(_SC_PAGESIZE);
    void *inicio = reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(bloco) &
                                            ~std::uintptr_t(pagina - 1));
    unsigned char residente = 0;
    return mincore(inicio, std::size_t(pagina), &residente) == 0;
#endif
}

TEST_F(Fronteira, ExportaSoAsFuncoesDaBiblioteca) {
    QProcess nm;
    nm.start("nm", {"-D", "--defined-only", CaminhoKorvaLib()});
    ASSERT_TRUE(nm.waitForFinished(30000));
    QSet<QString> nomes;
    for (const QByteArray &linha : nm.readAllStandardOutput().split('\n'))
        // A lower-case type is a local symbol, which no other object can bind to (a hardened
        // link leaves some in the table), except u, v and w: unique and weak exports.
        if (const QList<QByteArray> campos = linha.simplified().split(' ');
            campos.size() == 3 && (!std::islower(static_cast<unsigned char>(campos[1][0])) ||
                                   QByteArray("uvw").contains(campos[1][0])))
            nomes.insert(QString::fromLatin1(campos[2]));
    EXPECT_EQ(nomes, QSet<QString>({"GeraMD5Arquivo", "Assina_RSA_MD5", "GeraEAD", "VerificaEAD",
                                    "EncryptSTR", "DecryptSTR", "CriptoGrafa", "DescriptoGrafa",
                                    "ExisteAtualizacao", "DefineToolButtons",
                                    "DefinePanelFlatButtons", "GetBuildInfo", "CriaEMail",
                                    "MostrarErro", "HandleReconcileError", "KorvaUltimoErro"}));
}

TEST_F(Fronteira, ResultadoSubstituiELiberaOValorAnterior) {
    constexpr qsizetype kTamanhoAntigo = 40 << 20;
    TextoMM variavel(QByteArray(kTamanhoAntigo, 'v'));
    const TextoMM entrada(QByteArray("ABC"));
    // The block starts at the length stored just before the characters.
    const void *blocoAntigo = variavel.get() - sizeof(std::uint32_t);
    ASSERT_TRUE(BlocoEmUso(blocoAntigo));

    k.CriptoGrafa(entrada.get(), 0x100, variavel.endereco());

    EXPECT_EQ(variavel.bytes(), QByteArray("BDF"));
    EXPECT_FALSE(BlocoEmUso(blocoAntigo));
}

TEST_F(Fronteira, ResultadoVazioGuardaNulo) {
    TextoMM variavel(QByteArray("antigo"));
    k.EncryptSTR(nullptr, 1, 2, 3, variavel.endereco());
    EXPECT_EQ(variavel.get(), nullptr);
}

// A failing export lets no exception out: it answers its neutral value (the empty text, 0),
// and KorvaUltimoErro gives the reason until the thread's next call, which empties it.
TEST_F(Fronteira, FalhaRespondeONeutroEGuardaOUltimoErroDaThread) {
    const TextoMM faltando(pasta.arquivo("inexistente.txt").toLatin1());
    const TextoMM curto("ABC"), versao("2.0.0.0"),
        destino(pasta.arquivo("assinado.txt").toLatin1());
    struct Caso {
        const char *nome;
        // Answers the result's value, or the size of the text left in the variable.
        std::function<int(TextoMM &variavel)> chamada;
        const char *motivo;
        bool textoResultado = true; // the export's text result goes into the variable
    };
    const Caso casos[] = {
        {"GeraMD5Arquivo",
         [&](TextoMM &variavel) {
             k.GeraMD5Arquivo(faltando.get(), variavel.endereco());
             return int(variavel.bytes().size());
         },
         "inexistente.txt"},
        {"Assina_RSA_MD5",
         [&](TextoMM &variavel) {
             k.Assina_RSA_MD5(curto.get(), variavel.endereco());
             return int(variavel.bytes().size());
         },
         "intervalo"},
        {"GeraEAD",
         [&](TextoMM &) {
             k.GeraEAD(faltando.get(), destino.get(), 1);
             return int(QFile::exists(pasta.arquivo("assinado.txt")));
         },
         "inexistente.txt", false},
        {"ExisteAtualizacao",
         [&](TextoMM &) { return int(k.ExisteAtualizacao(versao.get(), nullptr)); },
         "'' não é um valor inteiro válido", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        TextoMM variavel(QByteArray("antigo"));
        EXPECT_NO_THROW(EXPECT_EQ(c.chamada(variavel), 0));
        EXPECT_EQ(variavel.bytes(), c.textoResultado ? QByteArray() : QByteArray("antigo"));
        EXPECT_TRUE(ultimoErro().contains(QString::fromUtf8(c.motivo)))
            << ultimoErro().toStdString();
        // Reading it changes nothing; another thread has its own.
        EXPECT_FALSE(ultimoErro().isEmpty());
        QString daOutra = QStringLiteral("não lido");
        std::thread([&] { daOutra = ultimoErro(); }).join();
        EXPECT_EQ(daOutra, QString());

        k.CriptoGrafa(curto.get(), 1, variavel.endereco());
        EXPECT_EQ(ultimoErro(), QString());
    }
}

} // namespace
} // namespace korva::teste
