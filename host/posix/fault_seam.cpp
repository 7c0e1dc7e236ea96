#include "host/fault_seam.h"

#include "host/posix/fault_state.h"

namespace grainmap::host::faults {

void share_files_without_lock() { posix::g_faults.files_shared_without_lock = true; }

void fail_closes(ErrorReason reason) { posix::g_faults.close_failure = reason; }

}  // namespace grainmap::host::faults
