#pragma once

#include "platform/Caminho.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace korva {

// Bytes that an unprivileged writer may still use on the file system holding an encoded host
// folder; nothing when the system cannot tell.
std::optional<std::uint64_t> EspacoLivre(const CaminhoLocal &pasta);

} // namespace korva
