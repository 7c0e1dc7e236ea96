// The sample file's name as grainmap asks for it at its prompt: at most kTypedNameLength
// characters, the rest of a longer line dropped. grainmap-check warns of a file whose name is
// longer, which grainmap would open cut.
#pragma once

#include <cstddef>

namespace grainmap {

inline constexpr std::size_t kTypedNameLength = 12;

}  // namespace grainmap
