#include "TesteKorvaLib.h"
#include "TextoMM.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <malloc.h>

#include <functional>
#include <thread>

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
    EXPECT_EQ(nomes, QSet<QString>({"GeraMD5Arquivo", "Assina_RSA_MD5", "GeraEAD", "EncryptSTR",
                                    "DecryptSTR", "CriptoGrafa", "DescriptoGrafa",
                                    "ExisteAtualizacao", "DefineToolButtons",
                                    "DefinePanelFlatButtons", "GetBuildInfo", "CriaEMail",
                                    "MostrarErro", "HandleReconcileError", "KorvaUltimoErro"}));
}

// The bytes this thread's allocator holds in use: blocks of the main arena and mapped blocks.
std::size_t BytesEmUso() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST_F(Fronteira, ResultadoSubstituiELiberaOValorAnterior) {
    // Wherever the allocator put the old value (a mapped block, or a free chunk an earlier test
    // left), its release shows in the bytes in use.
    constexpr qsizetype kTamanhoAntigo = 8 << 20;
    constexpr std::size_t kFolga = 64 * 1024; // the new text and small bookkeeping
    const std::size_t emUsoSemOValor = BytesEmUso();
    TextoMM variavel(QByteArray(kTamanhoAntigo, 'v'));
    const TextoMM entrada(QByteArray("ABC"));
    const std::size_t emUsoAntes = BytesEmUso();
    if (emUsoAntes < emUsoSemOValor + std::size_t(kTamanhoAntigo))
        GTEST_SKIP() << "the process allocator does not report its blocks (a sanitizer's)";

    k.CriptoGrafa(entrada.get(), 0x100, variavel.endereco());

    EXPECT_EQ(variavel.bytes(), QByteArray("BDF"));
    EXPECT_LE(BytesEmUso() + kTamanhoAntigo, emUsoAntes + kFolga);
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
