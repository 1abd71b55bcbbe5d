#include "korvalib/memoria/KorvaMM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(KorvaMM, TextoGuardaComprimentoAntesDosBytesENulDepois) {
    const char bytes[] = {'a', '\0', 'b'};
    char *texto = KorvaMM_CriaTexto(bytes, 3);
    ASSERT_NE(texto, nullptr);
    std::uint32_t guardado = 0;
    std::memcpy(&guardado, texto - 4, 4);
    EXPECT_EQ(guardado, 3u);
    EXPECT_EQ(KorvaMM_TamanhoTexto(texto), 3u);
    EXPECT_EQ(std::memcmp(texto, bytes, 3), 0);
    EXPECT_EQ(texto[3], '\0');
    KorvaMM_LiberaTexto(texto);
}

TEST(KorvaMM, TextoVazioEONulo) {
    EXPECT_EQ(KorvaMM_CriaTexto("x", 0), nullptr);
    EXPECT_EQ(KorvaMM_TamanhoTexto(nullptr), 0u);
    KorvaMM_LiberaTexto(nullptr);
}

TEST(KorvaMM, BlocoRedimensionadoGuardaOsPrimeirosBytes) {
    EXPECT_EQ(KorvaMM_AlocaBloco(0), nullptr);
    auto *bloco = static_cast<char *>(KorvaMM_AlocaBloco(16));
    ASSERT_NE(bloco, nullptr);
    std::memcpy(bloco, "0123456789abcdef", 16);
    bloco = static_cast<char *>(KorvaMM_RedimensionaBloco(bloco, 1 << 20));
    ASSERT_NE(bloco, nullptr);
    EXPECT_EQ(std::memcmp(bloco, "0123456789abcdef", 16), 0);
    EXPECT_EQ(KorvaMM_RedimensionaBloco(bloco, 0), nullptr);
    KorvaMM_LiberaBloco(nullptr);
}

} // namespace
