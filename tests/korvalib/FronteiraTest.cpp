#include "TesteKorvaLib.h"
#include "TextoMM.h"

#include <QProcess>
#include <QSet>

#include <malloc.h>

#include <stdexcept>

namespace korva::teste {
namespace {

using Fronteira = TesteKorvaLib;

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
    // Blocks above a fixed threshold are mapped on their own and counted apart (hblkhd), so the
    // release of the old value shows there.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    constexpr qsizetype kTamanhoAntigo = 8 << 20;
    TextoMM variavel(QByteArray(kTamanhoAntigo, 'v'));
    const TextoMM entrada(QByteArray("ABC"));
    const std::size_t mapeadosAntes = mallinfo2().hblkhd;
    if (mapeadosAntes < std::size_t(kTamanhoAntigo))
        GTEST_SKIP() << "the process allocator does not report its mapped blocks";

    k.CriptoGrafa(entrada.get(), 0x100, variavel.endereco());

    EXPECT_EQ(variavel.bytes(), QByteArray("BDF"));
    EXPECT_LE(mallinfo2().hblkhd + kTamanhoAntigo, mapeadosAntes);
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
