// The faults that host/fault_seam.h arms, as the POSIX host's files read them. Armed before the
// run starts; read from any thread afterwards.
#pragma once

#include "host/types.h"

namespace grainmap::host::posix {

bool files_shared_without_lock();

// The reason this close is to fail with; kNoError when it is left alone. Counts the close.
ErrorReason close_failure();

// The errno this open is to fail with; 0 when it is left alone. Counts the open.
int open_failure();

// Called by open_input right after it has looked at `path`.
void after_look(const char* path);

}  // namespace grainmap::host::posix
