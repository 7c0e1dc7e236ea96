// The host's handles and error reasons, as the rest of grainmap sees them: values of the host's
// own (a descriptor, a handle, errno, a system error code) that mean nothing outside host/.
#pragma once

#include <cstdint>

namespace grainmap::host {

// An open file or standard stream.
struct Handle {
  std::intptr_t value = -1;

  friend constexpr bool operator==(Handle, Handle) = default;
};

inline constexpr Handle kNoHandle{};

// Why a call of the host failed; number 0 means it did not. The number is what the host itself
// reports (errno on POSIX, the system error code on Windows) and is shown as such.
struct ErrorReason {
  std::int32_t number = 0;

  constexpr bool failed() const { return number != 0; }
  friend constexpr bool operator==(ErrorReason, ErrorReason) = default;
};

inline constexpr ErrorReason kNoError{};

}  // namespace grainmap::host
