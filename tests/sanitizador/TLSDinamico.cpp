#include "tests/sanitizador/BlocoTLS.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>

// LeakSanitizer at the exit of a program whose thread-local block of a library loaded with
// dlopen starts 16 bytes past a page boundary, with an object reachable only from that block.
// The program must end normally; with --vaza it also leaks 77 bytes, which must be reported as
// the only leak.
//
// The allocator hands out one size class's chunks in a row, a fixed step apart: allocations of
// the block's size, until the next chunk is the one at 16 bytes past a page, place the block
// there.

void *ocupados[1024];
void *volatile vazado;

int main(int argc, char **argv) {
    void *biblioteca = dlopen(KORVA_BLOCO_TLS, RTLD_NOW);
    if (!biblioteca) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    auto guarda =
        reinterpret_cast<GuardaNoBlocoTLS>(dlsym(biblioteca, "korva_guarda_no_bloco_tls"));
    const std::size_t tamanho = korva::teste::kPonteirosNoBloco * sizeof(void *);
    std::uintptr_t anterior = 0;
    for (void *&ocupado : ocupados) {
        ocupado = std::malloc(tamanho);
        const auto atual = reinterpret_cast<std::uintptr_t>(ocupado);
        if (anterior && (2 * atual - anterior) % 4096 == 16)
            break;
        anterior = atual;
    }
    void *bloco = guarda(std::malloc(40));
    if (reinterpret_cast<std::uintptr_t>(bloco) % 4096 != 16) {
        std::fprintf(stderr, "the block landed at %p, not 16 bytes past a page boundary\n", bloco);
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "--vaza") == 0) {
        vazado = std::malloc(77);
        vazado = nullptr;
    }
    return 0;
}
