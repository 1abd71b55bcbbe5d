#include "tests/korvalib/TesteKorvaLib.h"
#include "tests/korvalib/TextoMM.h"

namespace korva::teste {
namespace {

using Cifras = TesteKorvaLib;

// Bytes 0 to 255 and back down, repeated up to `tamanho`: every byte value, NUL included.
QByteArray TextoDeTeste(qsizetype tamanho) {
    QByteArray texto;
    for (qsizetype i = 0; i < tamanho; ++i)
        texto += char((i / 256) % 2 ? 255 - i % 256 : i % 256);
    return texto;
}

struct CasoHex {
    const char *nome;
    QByteArray texto;
    int32_t chave, multiplicador, incremento;
    QByteArray cifrado;
};

void PrintTo(const CasoHex &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class CifraHex : public Cifras, public ::testing::WithParamInterface<CasoHex> {};

TEST_P(CifraHex, CifraEDecifraOsExemplos) {
    const CasoHex &c = GetParam();
    const TextoMM texto(c.texto);
    const TextoMM cifrado(c.cifrado);
    EXPECT_EQ(Resultado(k.EncryptSTR, texto.get(), c.chave, c.multiplicador, c.incremento),
              c.cifrado);
    EXPECT_EQ(Resultado(k.DecryptSTR, cifrado.get(), c.chave, c.multiplicador, c.incremento),
              c.texto);
}

INSTANTIATE_TEST_SUITE_P(
    Korva, CifraHex,
    ::testing::Values(CasoHex{"vazio", "", 1, 2, 3, ""},
                      CasoHex{"korva", "KORVA", 0x1234, 52845, 22719, "59E27CEE61"},
                      // Bits above 15 of the three numbers change nothing.
                      CasoHex{"korva_bits_altos", "KORVA", 0x7A1234, 52845 + 0x10000,
                              22719 + 0x30000, "59E27CEE61"},
                      CasoHex{"byte_nulo",
                              QByteArray("Senha\0"
                                         "123",
                                         9),
                              -559038737, -1640531535, 12345, "ED921DA1ED0E30611D"},
                      CasoHex{"varios_bytes",
                              QByteArray::fromHex("00112233445566778899AABBCCDDEEFF"), 0x00FF00, 3,
                              0x7FFFFFFF, "FFECD8DC8B3A2B9E35A101BAC9CCDB5E"},
                      // Bits 8 to 15 of the key zero: the first pair is the character's own code.
                      CasoHex{"chave_sem_bits_8_a_15", "A", 0x00FF, 7, 9, "41"}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Cifras, HexIdaEVoltaEmQualquerTamanho) {
    for (const qsizetype tamanho : {1, 2, 127, 128, 255, 256, 300, 1000}) {
        const TextoMM texto(TextoDeTeste(tamanho));
        const TextoMM cifrado(Resultado(k.EncryptSTR, texto.get(), 0x5A5A, 0x343FD, 0x269EC3));
        EXPECT_EQ(cifrado.bytes().size(), 2 * tamanho);
        EXPECT_EQ(Resultado(k.DecryptSTR, cifrado.get(), 0x5A5A, 0x343FD, 0x269EC3), texto.bytes())
            << tamanho;
    }
}

TEST_F(Cifras, DecifraSoOsParesCompletos) {
    const TextoMM impar("59E27CEE617");
    EXPECT_EQ(Resultado(k.DecryptSTR, impar.get(), 0x1234, 52845, 22719), "KORVA");
    const TextoMM umSo("5");
    EXPECT_EQ(Resultado(k.DecryptSTR, umSo.get(), 0x1234, 52845, 22719), "");
}

TEST_F(Cifras, HexMinusculoNaoEReconhecido) {
    // 'f' counts 102 - 55 = 47, not 15.
    const TextoMM minusculo("1f2e3d");
    const TextoMM maiusculo("1F2E3D");
    EXPECT_EQ(Resultado(k.DecryptSTR, minusculo.get(), 0x1234, 52845, 22719), "-=/");
    EXPECT_EQ(Resultado(k.DecryptSTR, maiusculo.get(), 0x1234, 52845, 22719), "\r]O");
}

struct CasoPosicional {
    const char *nome;
    QByteArray texto;
    uint16_t chave;
    QByteArray cifrado;
};

void PrintTo(const CasoPosicional &caso, std::ostream *saida) {
    *saida << caso.nome;
}

class CifraPosicional : public Cifras, public ::testing::WithParamInterface<CasoPosicional> {};

TEST_P(CifraPosicional, DeslocaEDesfaz) {
    const CasoPosicional &c = GetParam();
    const TextoMM texto(c.texto);
    const TextoMM cifrado(c.cifrado);
    EXPECT_EQ(Resultado(k.CriptoGrafa, texto.get(), c.chave).toHex(), c.cifrado.toHex());
    EXPECT_EQ(Resultado(k.DescriptoGrafa, cifrado.get(), c.chave).toHex(), c.texto.toHex());
}

INSTANTIATE_TEST_SUITE_P(
    Korva, CifraPosicional,
    ::testing::Values(CasoPosicional{"vazio", "", 9, ""},
                      // Low byte of the key 0: the characters move by their position.
                      CasoPosicional{"chave_byte_baixo_zero", "ABC", 0x0100, "BDF"},
                      CasoPosicional{"com_nulo", QByteArray("Tabela\0!", 8), 0x37,
                                     QByteArray::fromHex("8c9a9ca0a89e3e60")},
                      // The result may hold the byte 0.
                      CasoPosicional{"produz_nulo", "\xFE\xFF", 0x1FF, QByteArray("\xFE\0", 2)}),
    [](const auto &info) { return std::string(info.param.nome); });

TEST_F(Cifras, PosicionalDa256aPosicaoEmDianteVoltaAoInicio) {
    const TextoMM texto(QByteArray(300, 'A'));
    const QByteArray cifrado = Resultado(k.CriptoGrafa, texto.get(), 0x0100);
    EXPECT_EQ(cifrado[0], 'B');
    EXPECT_EQ(cifrado[255], 'A'); // position 256 moves by 0
    EXPECT_EQ(cifrado[256], 'B');
    const TextoMM deVolta(cifrado);
    EXPECT_EQ(Resultado(k.DescriptoGrafa, deVolta.get(), 0x0100), texto.bytes());
}

TEST_F(Cifras, PosicionalIdaEVoltaComTodosOsBytes) {
    const TextoMM texto(TextoDeTeste(600));
    const TextoMM cifrado(Resultado(k.CriptoGrafa, texto.get(), 0xBEEF));
    EXPECT_EQ(Resultado(k.DescriptoGrafa, cifrado.get(), 0xBEEF), texto.bytes());
}

} // namespace
} // namespace korva::teste
