#pragma once

#include <string_view>

namespace korvalib {

// Whether `nova` is a newer version than `atual`. A version is up to four components separated
// by "." (major, minor, release, build), a missing one counting as 0, compared in order as
// non-negative decimal integers of any size. Raises ErroConversao for a component that is not
// one (empty, "7a", a fifth component).
bool VersaoMaisNova(std::string_view nova, std::string_view atual);

} // namespace korvalib
