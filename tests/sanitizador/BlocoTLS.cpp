#include "tests/sanitizador/BlocoTLS.h"

namespace {
thread_local void *guardados[korva::teste::kPonteirosNoBloco];
}

extern "C" __attribute__((visibility("default"))) void *korva_guarda_no_bloco_tls(void *p) {
    guardados[0] = p;
    return guardados;
}
