// The faults that host/fault_seam.h arms, as the Windows host's files read them. Armed before
// the run starts; read from any thread afterwards.
#pragma once

#include "host/types.h"
#include "host/windows/windows_api.h"

namespace grainmap::host::windows {

bool files_shared_without_lock();

// The reason this close is to fail with; kNoError when it is left alone. Counts the close.
ErrorReason close_failure();

// The system error code this open is to fail with; ERROR_SUCCESS when it is left alone. Counts
// the open.
DWORD open_failure();

}  // namespace grainmap::host::windows
