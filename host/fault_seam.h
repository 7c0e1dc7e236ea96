// Faults the host can be told to show, so that the program's answer to failures that cannot be
// provoked from outside is tested end to end. The program itself never arms any; a build of it
// made for the tests arms them before the run (tests/support/grainmap_with_faults.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "host/types.h"

namespace grainmap::host::faults {

// The sharing rule is given up, as on a file system that refuses every lock: files are opened
// as though none were taken.
void share_files_without_lock();

// Closes of files fail with `reason` from the `first`-th on (1: the next one), counting every
// close_file from the moment this is called; the handle is released all the same.
void fail_closes_from(std::uint32_t first, ErrorReason reason);

// The `nth` open from the moment this is called (1: the next one), counting every open of
// files.h, fails with `reason` as though the host had refused it so (a write-protected medium,
// too many open files); nothing is opened. The opens before and after it are left alone.
void fail_open_once(std::uint32_t nth, ErrorReason reason);

// Right after open_input has first looked at a name, `replacement` (a name of its own) is
// renamed over it, as another process could do at that moment. A host whose open_input never
// looks at a name apart from opening it has no such moment, and leaves the names alone.
void rename_over_first_look(std::string_view replacement);

}  // namespace grainmap::host::faults
