// Built from every object file of the parts without windows and nothing of Qt Gui or Qt
// Widgets; answers 1, naming it, when either is loaded into the program all the same.
#include <cstdio>
#include <cstring>

#include <link.h>

int main() {
    int carregadas = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *info, std::size_t, void *dados) {
            if (std::strstr(info->dlpi_name, "libQt6Gui") ||
                std::strstr(info->dlpi_name, "libQt6Widgets")) {
                std::printf("carregada: %s\n", info->dlpi_name);
                ++*static_cast<int *>(dados);
            }
            return 0;
        },
        &carregadas);
    return carregadas == 0 ? 0 : 1;
}
