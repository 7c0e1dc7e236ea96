// POSIX detail: the faults armed through host/fault_seam.h, read by the calls they change.
#pragma once

#include <cstdint>

#include "host/types.h"

namespace grainmap::host::posix {

struct FaultState {
  bool files_shared_without_lock = false;
  ErrorReason close_failure{};
  std::uint32_t closes_before_failure = 0;  // closes that still succeed
};

// Armed before the run starts; only read afterwards.
inline FaultState g_faults;

}  // namespace grainmap::host::posix
