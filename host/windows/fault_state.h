// The faults that host/fault_seam.h arms, as the Windows host's files read them.
#pragma once

#include "host/types.h"
#include "host/windows/windows_api.h"

namespace grainmap::host::windows {

// What open_file lets others do with a file while it is open.
DWORD file_share_mode();

// The reason this close is to fail with; kNoError when it is left alone. Counts the close.
ErrorReason close_failure();

}  // namespace grainmap::host::windows
