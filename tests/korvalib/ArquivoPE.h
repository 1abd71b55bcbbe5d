#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace korva::teste {

struct NumerosVersao {
    std::uint16_t principal, secundaria, revisao, build;
};

// A minimal 32-bit Windows DLL image: headers and one ".rsrc" section. With a version, the
// section holds a version resource (type 16, name 1, language 1046) whose VS_VERSIONINFO
// carries the fixed file information; without one, the image has no resources at all.
QByteArray MontaPE(std::optional<NumerosVersao> versao);

} // namespace korva::teste
