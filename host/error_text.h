// The host's own text for an error reason.
#pragma once

#include <string_view>

#include "host/types.h"

namespace grainmap::host {

// The host's description of `reason`, without a line end; empty when it has none. The text stays
// valid until the next call; it is meant for one report at the end of a run.
std::string_view error_text(ErrorReason reason);

// error_text, or "unknown error" where the host has none: the reason a program's one-line
// message gives.
inline std::string_view reason_words(ErrorReason reason) {
  const std::string_view text = error_text(reason);
  return text.empty() ? "unknown error" : text;
}

}  // namespace grainmap::host
