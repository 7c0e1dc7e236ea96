// The pieces of grainmap-map's messages: a file's name in quotes, the host's reason in words.
#pragma once

#include <string>
#include <string_view>

#include "host/error_text.h"

namespace grainmap::map {

// Built by appending: GCC 12 warns falsely (-Wrestrict) of "'" + text + "'".
inline std::string quoted(std::string_view path) {
  std::string text;
  text.reserve(path.size() + 2);
  text.append(1, '\'').append(path).append(1, '\'');
  return text;
}

inline std::string reason_text(host::ErrorReason reason) {
  const std::string_view text = host::error_text(reason);
  return text.empty() ? "unknown error" : std::string(text);
}

}  // namespace grainmap::map
