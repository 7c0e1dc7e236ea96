// POSIX detail: the absolute name of a path, formed as text, without looking at the file system.
//
// Contract of absolute_path_in(directory, name, out): the name itself when it starts with "/",
// else the directory, "/", the name; repeated slashes collapse, "." components go, ".." removes
// the component before it (at the root the root stays), and there is no trailing slash except
// for "/" alone. The result's length, or 0 when the name is empty, when a relative name meets an
// empty directory (the host could not tell it), when the directory is longer than the host's
// longest path, or when the result does not fit `out`.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace grainmap::host::posix {

std::size_t absolute_path_in(std::string_view directory, std::string_view name,
                             std::span<char> out);

}  // namespace grainmap::host::posix
