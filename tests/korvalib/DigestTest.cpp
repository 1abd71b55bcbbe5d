#include "tests/korvalib/ArquivoCrescente.h"
#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

#include "platform/Cp1252.h"

#include <QCryptographicHash>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korva::teste {
namespace {

using Digest = TesteKorvaLib;

QByteArray ConteudoLongo() {
    QByteArray bytes;
    for (int i = 0; bytes.size() < 700 * 1024; ++i)
        bytes += char(i * 7) + QByteArray::number(i) + '\0';
    return bytes;
}

struct CasoDigest {
    const char *nome;
    QByteArray conteudo;
    QByteArray md5Hex;
};

void PrintTo(const CasoDigest &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class DigestDeArquivo : public Digest, public ::testing::WithParamInterface<CasoDigest> {};

TEST_P(DigestDeArquivo, BlocoTemMarcaMd5EZeros) {
    const CasoDigest &caso = GetParam();
    const TextoMM nome(ParaCp1252(pasta.grava("arquivo.bin", caso.conteudo)));

    const QByteArray bloco = Resultado(k.GeraMD5Arquivo, nome.get());

    QByteArray esperado(1, char(16));
    esperado += QByteArray::fromHex(caso.md5Hex);
    esperado.append(111, '\0');
    EXPECT_EQ(bloco.toHex(), esperado.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Korva, DigestDeArquivo,
    ::testing::Values(
        CasoDigest{"vazio", "", "d41d8cd98f00b204e9800998ecf8427e"},
        CasoDigest{"abc", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        CasoDigest{"raposa", "The quick brown fox jumps over the lazy dog",
                   "9e107d9d372bb6826bd81d3542a419d6"},
        CasoDigest{"bytes_nulos", QByteArray("\0\0\0", 3), "693e9af84d3dfcc71e640e005bdc5e2e"},
        // Several reads long; the expected digest comes from Qt's own MD5.
        CasoDigest{"longo", ConteudoLongo(),
                   QCryptographicHash::hash(ConteudoLongo(), QCryptographicHash::Md5).toHex()}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Digest, NomeEmWindows1252) {
    pasta.grava(QStringLiteral("relatório ação.txt"), "abc");
    const TextoMM nome(ParaCp1252(pasta.arquivo(QStringLiteral("relatório ação.txt"))));
    ASSERT_TRUE(nome.bytes().contains("\xF3"));
    EXPECT_EQ(Resultado(k.GeraMD5Arquivo, nome.get()).mid(1, 16).toHex(),
              "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(Digest, ArquivoQueNaoAbreFalhaNomeandoOArquivo) {
    for (const QString &caminho : {pasta.arquivo("falta.txt"), pasta.caminho()}) {
        const TextoMM nome(ParaCp1252(caminho));
        EXPECT_TRUE(Resultado(k.GeraMD5Arquivo, nome.get()).isEmpty()) << qPrintable(caminho);
        EXPECT_TRUE(ultimoErro().contains(caminho)) << ultimoErro().toStdString();
    }
}

TEST_F(Digest, ArquivoTravadoPorOutroFalha) {
    const QString caminho = pasta.grava("travado.txt", "abc");
    const TextoMM nome(ParaCp1252(caminho));
    const int outro = ::open(QFile::encodeName(caminho).constData(), O_RDONLY);
    ASSERT_EQ(::flock(outro, LOCK_EX), 0);

    EXPECT_TRUE(Resultado(k.GeraMD5Arquivo, nome.get()).isEmpty());
    EXPECT_FALSE(ultimoErro().isEmpty());

    ::close(outro);
    EXPECT_EQ(Resultado(k.GeraMD5Arquivo, nome.get()).size(), 128);
}

// Another program appends while the digest is read: only the bytes the file had when the call
// began count (a reader that went on to the growing end would stop only with the writer).
TEST_F(Digest, ArquivoQueCresceDuranteALeituraTemODigestDoInicio) {
    const QByteArray inicio = ConteudoLongo().repeated(40); // about 28 MB
    const QString caminho = pasta.grava("crescendo.bin", inicio);
    const TextoMM nome(ParaCp1252(caminho));
    ArquivoCrescente outro(caminho, QByteArray(1024 * 1024, 'b'), 32 * 1024 * 1024);

    const QByteArray bloco = Resultado(k.GeraMD5Arquivo, nome.get());
    outro.para();

    EXPECT_EQ(bloco.mid(1, 16).toHex(),
              QCryptographicHash::hash(inicio, QCryptographicHash::Md5).toHex());
}

// The system would read a name only up to a NUL byte in it: another file.
TEST_F(Digest, NomeComNulFalha) {
    pasta.grava("b.txt", "abc");
    const TextoMM nome(ParaCp1252(pasta.arquivo("b.txt")) + QByteArray("\0x", 2));
    EXPECT_TRUE(Resultado(k.GeraMD5Arquivo, nome.get()).isEmpty());
    EXPECT_TRUE(ultimoErro().contains(QStringLiteral("caractere nulo")))
        << ultimoErro().toStdString();
}

} // namespace
} // namespace korva::teste
