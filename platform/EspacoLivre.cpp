#include "platform/EspacoLivre.h"

#include <sys/statvfs.h>

namespace korva {

std::optional<std::uint64_t> EspacoLivre(const CaminhoLocal &pasta) {
    struct statvfs dados {};
    if (::statvfs(pasta.nativo().constData(), &dados) != 0)
        return std::nullopt;
    return std::uint64_t(dados.f_bavail) * dados.f_frsize;
}

} // namespace korva
