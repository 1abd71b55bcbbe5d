// The main of a fuzz target built without the fuzzer: runs the target's entry once over every
// file of the folders (and over the files) given, as the fuzzer runs a corpus, so the seeds
// are replayed as a test by any compiler.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *dados, std::size_t tamanho);

int main(int argc, char **argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> entradas;
    for (int i = 1; i < argc; ++i) {
        const fs::path caminho(argv[i]);
        if (!fs::is_directory(caminho)) {
            entradas.push_back(caminho);
            continue;
        }
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(caminho))
            if (e.is_regular_file())
                entradas.push_back(e.path());
    }
    if (entradas.empty()) {
        std::fprintf(stderr, "uso: %s PASTA|ARQUIVO...: nenhuma entrada encontrada\n", argv[0]);
        return 2;
    }
    std::sort(entradas.begin(), entradas.end());
    for (const fs::path &entrada : entradas) {
        std::ifstream arquivo(entrada, std::ios::binary);
        std::vector<char> bytes(fs::file_size(entrada));
        if (!arquivo.read(bytes.data(), std::streamsize(bytes.size()))) {
            std::fprintf(stderr, "não foi possível ler %s\n", entrada.c_str());
            return 2;
        }
        std::fprintf(stderr, "%s\n", entrada.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    }
    std::printf("%zu entradas repetidas sem falha\n", entradas.size());
    return 0;
}
