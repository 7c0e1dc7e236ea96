// Connection names: the name a file is opened under, and the name its reports show.
//
// Contract:
//  1. trim_connection_name takes at most kMaxNameLength characters of the caller's text, then
//     removes leading blanks, then trailing blanks and trailing NULs. Blanks inside the name
//     and every other character (a tab, for instance) stay. An empty result stays empty.
//  2. absolute_connection_name forms the absolute path of a trimmed name against `directory`
//     without touching the file system: the name itself when it starts with "/", else the
//     directory, "/", the name; repeated slashes collapse, "." components go, ".." removes the
//     component before it (at the root the root stays), and there is no trailing slash except
//     for "/" alone. When the result would have kMaxNameLength characters or more, when the
//     directory is empty (the host could not tell it) or longer than the host's longest path,
//     or when the name is empty, the trimmed name is given back unchanged.
//  3. Names are fixed storage: nothing here allocates, and a name can be read from another
//     thread while its connection stays open.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace grainmap {

inline constexpr std::size_t kMaxNameLength = 256;

struct ConnectionName {
  std::array<char, kMaxNameLength> text{};
  std::size_t length = 0;

  std::string_view view() const { return {text.data(), length}; }
};

ConnectionName trim_connection_name(std::string_view name);

ConnectionName absolute_connection_name(std::string_view directory, const ConnectionName& trimmed);

}  // namespace grainmap
