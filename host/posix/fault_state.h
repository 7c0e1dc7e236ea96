// POSIX detail: the faults armed through host/fault_seam.h, read by the calls they change.
#pragma once

#include "host/types.h"

namespace grainmap::host::posix {

struct FaultState {
  bool files_shared_without_lock = false;
  ErrorReason close_failure{};
};

// Armed before the run starts; only read afterwards.
inline FaultState g_faults;

}  // namespace grainmap::host::posix
