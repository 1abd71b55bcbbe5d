/*
 * Implements the shared allocator over malloc, realloc and free. A text is one block holding a
 * 32-bit length header, the bytes and a trailing NUL. Callers hold a pointer just past the header,
 * and InicioDoBloco steps back from it to read the length or to free the block.
 */
#include "korvalib/memoria/KorvaMM.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A text block: the 32-bit length, the characters, a NUL.
constexpr std::uint32_t kCabecalhoTexto = sizeof(std::uint32_t);

char *InicioDoBloco(const char *texto) {
    return const_cast<char *>(texto) - kCabecalhoTexto;
}

} // namespace

extern "C" {

void *KorvaMM_AlocaBloco(uint32_t tamanho) {
    return tamanho == 0 ? nullptr : std::malloc(tamanho);
}

void KorvaMM_LiberaBloco(void *bloco) {
    std::free(bloco);
}

void *KorvaMM_RedimensionaBloco(void *bloco, uint32_t tamanho) {
    if (tamanho == 0) {
        std::free(bloco);
        return nullptr;
    }
    return std::realloc(bloco, tamanho);
}

char *KorvaMM_CriaTexto(const char *bytes, uint32_t tamanho) {
    // The bound keeps header, bytes and NUL within a 32-bit size: tamanho 5 asks for 4 + 5 + 1 =
    // 10 bytes.
    if (tamanho == 0 || tamanho > UINT32_MAX - kCabecalhoTexto - 1)
        return nullptr;
    auto *bloco = static_cast<char *>(KorvaMM_AlocaBloco(kCabecalhoTexto + tamanho + 1));
    if (!bloco)
        return nullptr;
    std::memcpy(bloco, &tamanho, kCabecalhoTexto);
    char *texto = bloco + kCabecalhoTexto;
    std::memcpy(texto, bytes, tamanho);
    texto[tamanho] = '\0';
    return texto;
}

uint32_t KorvaMM_TamanhoTexto(const char *texto) {
    if (!texto)
        return 0;
    std::uint32_t tamanho;
    std::memcpy(&tamanho, InicioDoBloco(texto), kCabecalhoTexto);
    return tamanho;
}

void KorvaMM_LiberaTexto(char *texto) {
    if (texto)
        KorvaMM_LiberaBloco(InicioDoBloco(texto));
}

} // extern "C"
