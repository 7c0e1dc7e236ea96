// Faults the host can be told to show, so that the program's answer to failures that cannot be
// provoked from outside is tested end to end. The program itself never arms any; a build of it
// made for the tests arms them before the run (tests/support/grainmap_with_faults.cpp).
#pragma once

#include <cstdint>

#include "host/types.h"

namespace grainmap::host::faults {

// The sharing rule is given up, as on a file system that refuses every lock: files are opened
// as though none were taken.
void share_files_without_lock();

// Closes of files fail with `reason` from the `first`-th on (1: the next one), counting every
// close_file from the moment this is called; the handle is released all the same.
void fail_closes_from(std::uint32_t first, ErrorReason reason);

}  // namespace grainmap::host::faults
