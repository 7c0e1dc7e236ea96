// POSIX detail: a Handle is a file descriptor.
#pragma once

#include "host/types.h"

namespace grainmap::host::posix {

inline int descriptor(Handle handle) { return static_cast<int>(handle.value); }
inline Handle handle_of(int descriptor) { return Handle{descriptor}; }

// errno as a reason.
ErrorReason last_error();

// A descriptor in the place of a closed standard stream moves above them (files.h, 4); on
// failure the descriptor is closed and -1 given, errno telling why.
int clear_of_standard_streams(int descriptor);

}  // namespace grainmap::host::posix
