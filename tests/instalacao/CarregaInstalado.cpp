// Loads an installed library as a program does and tells where each of the project's libraries
// it pulled in came from: every one must come from the installed folder.
//
//   korva_carrega_instalado <library> <installed library folder> [<export>...]

#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <link.h>

namespace {

struct Procura {
    std::string pasta;
    int foraDaPasta = 0;
};

int ConfereObjeto(dl_phdr_info *objeto, std::size_t, void *dados) {
    auto &procura = *static_cast<Procura *>(dados);
    const char *nome = objeto->dlpi_name;
    if (!nome || !std::strstr(nome, "/lib") ||
        (!std::strstr(nome, "libKorva") && !std::strstr(nome, "libdbxfb")))
        return 0;
    const bool instalado = std::strncmp(nome, procura.pasta.c_str(), procura.pasta.size()) == 0;
    std::printf("%s %s\n", instalado ? "instalado:" : "FORA DA PASTA:", nome);
    procura.foraDaPasta += instalado ? 0 : 1;
    return 0;
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: %s <biblioteca> <pasta> [<export>...]\n", argv[0]);
        return 2;
    }
    void *biblioteca = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!biblioteca) {
        std::fprintf(stderr, "%s\n", ::dlerror());
        return 1;
    }
    int falhas = 0;
    for (int i = 3; i < argc; ++i) {
        if (!::dlsym(biblioteca, argv[i])) {
            std::fprintf(stderr, "sem o export %s\n", argv[i]);
            ++falhas;
        }
    }
    Procura procura{std::string(argv[2]) + '/'};
    ::dl_iterate_phdr(ConfereObjeto, &procura);
    return falhas + procura.foraDaPasta == 0 ? 0 : 1;
}
