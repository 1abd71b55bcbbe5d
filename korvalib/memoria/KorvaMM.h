#pragma once

/*
 * KorvaMM: the shared allocator of the KORVA applications and of KorvaLib.
 *
 * Every text that crosses the KorvaLib boundary is a block of this allocator, so a program that
 * calls KorvaLib makes, reads and releases its texts through the functions below; the library
 * releases and makes texts in the caller's result variables through them too.
 *
 * Blocks: sizes are 32-bit. A request of size 0 answers a null pointer; releasing a null
 * pointer does nothing.
 *
 * Texts: a text is a pointer to its first character. The 32-bit length is stored in the four
 * bytes just before the characters and a NUL byte follows them (for convenience only: a text
 * may hold NUL bytes, its length is what counts). The null pointer is the empty text.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KORVAMM_EXPORTA __attribute__((visibility("default")))
/* A fresh block of the size given by argument n: the compiler's checks of copies see its size. */
#define KORVAMM_ALOCA(n) __attribute__((malloc, alloc_size(n)))

/* A new block of `tamanho` bytes; null when `tamanho` is 0 or no memory is left. */
KORVAMM_EXPORTA void *KorvaMM_AlocaBloco(uint32_t tamanho) KORVAMM_ALOCA(1);

/* Releases a block of this allocator; a null pointer is ignored. */
KORVAMM_EXPORTA void KorvaMM_LiberaBloco(void *bloco);

/* Resizes a block, keeping its first bytes, and answers its new address. A null `bloco` is a
 * new block; a `tamanho` of 0 releases the block and answers null. When no memory is left the
 * answer is null and the old block stays valid. */
KORVAMM_EXPORTA void *KorvaMM_RedimensionaBloco(void *bloco, uint32_t tamanho);

/* A new text holding a copy of the `tamanho` bytes at `bytes` (NUL bytes included). Answers null
 * for `tamanho` 0 (the empty text) and, for a longer text, when no memory is left. */
KORVAMM_EXPORTA char *KorvaMM_CriaTexto(const char *bytes, uint32_t tamanho);

/* The length of a text in bytes; 0 for the null pointer. */
KORVAMM_EXPORTA uint32_t KorvaMM_TamanhoTexto(const char *texto);

/* Releases a text made by this allocator (by the caller or by KorvaLib); null is ignored. */
KORVAMM_EXPORTA void KorvaMM_LiberaTexto(char *texto);

#ifdef __cplusplus
}
#endif
