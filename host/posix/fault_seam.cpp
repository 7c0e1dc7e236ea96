#include "host/fault_seam.h"

#include "host/posix/fault_state.h"

namespace grainmap::host::faults {

void share_files_without_lock() { posix::g_faults.files_shared_without_lock = true; }

void fail_closes_from(std::uint32_t first, ErrorReason reason) {
  posix::g_faults.close_failure = reason;
  posix::g_faults.closes_before_failure = first > 0 ? first - 1 : 0;
}

}  // namespace grainmap::host::faults
