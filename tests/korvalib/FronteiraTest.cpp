#include "TesteKorvaLib.h"
#include "TextoMM.h"

#include <QProcess>
#include <QSet>

#include <cstdint>
#include <stdexcept>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/allocator_interface.h>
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
        if (const QList<QByteArray> campos = linha.simplified().split(' '); campos.size() == 3)
            nomes.insert(QString::fromLatin1(campos[2]));
    EXPECT_EQ(nomes,
              QSet<QString>({"GeraMD5Arquivo", "Assina_RSA_MD5", "GeraEAD", "VerificaEAD",
                             "EncryptSTR", "DecryptSTR", "CriptoGrafa", "DescriptoGrafa",
                             "ExisteAtualizacao", "DefineToolButtons", "DefinePanelFlatButtons",
                             "GetBuildInfo", "CriaEMail", "MostrarErro", "HandleReconcileError"}));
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

TEST_F(Fronteira, ErroLevantadoChegaAoChamadorEGuardaOValorAnterior) {
    TextoMM variavel(QByteArray("antigo"));
    const TextoMM nome(pasta.arquivo("inexistente.txt").toLatin1());
    try {
        k.GeraMD5Arquivo(nome.get(), variavel.endereco());
        ADD_FAILURE() << "no error raised";
    } catch (const std::runtime_error &erro) {
        EXPECT_NE(std::string(erro.what()).find("inexistente.txt"), std::string::npos);
    }
    EXPECT_EQ(variavel.bytes(), QByteArray("antigo"));
}

} // namespace
} // namespace korva::teste
