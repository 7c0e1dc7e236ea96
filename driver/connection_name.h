// Connection names: the name a file is opened under, and the name its reports show.
//
// Contract:
//  1. trim_connection_name takes at most kMaxNameLength characters of the caller's text, then
//     removes leading blanks, then trailing blanks and trailing NULs. Blanks inside the name
//     and every other character (a tab, for instance) stay. An empty result stays empty.
//  2. reported_name is the name reports show: the host's absolute path of the trimmed name
//     (host/files.h) when it can be formed and is shorter than kMaxNameLength characters, the
//     trimmed name itself otherwise, and for an empty name.
//  3. Names are fixed storage: a name can be read from another thread while its connection
//     stays open.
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

ConnectionName reported_name(const ConnectionName& trimmed);

}  // namespace grainmap
