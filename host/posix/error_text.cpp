/*
 * Views strerror's text for a reason without copying it; a later call may overwrite it.
 */
#include "host/error_text.h"

#include <cstring>

namespace grainmap::host {

std::string_view error_text(ErrorReason reason) {
  const char* const text = std::strerror(reason.number);
  return text != nullptr ? std::string_view(text) : std::string_view();
}

}  // namespace grainmap::host
