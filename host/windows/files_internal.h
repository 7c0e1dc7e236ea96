// Details of the Windows host's files that its other parts and its tests use.
#pragma once

#include <cstdint>

#include "host/files.h"
#include "host/windows/windows_api.h"

namespace grainmap::host::windows {

inline HANDLE native_handle(Handle handle) { return reinterpret_cast<HANDLE>(handle.value); }
inline Handle host_handle(HANDLE handle) { return Handle{reinterpret_cast<std::intptr_t>(handle)}; }

inline ErrorReason reason_of(DWORD error) { return ErrorReason{static_cast<std::int32_t>(error)}; }

// The open's own table: what a system error code of CreateFile means to the program.
OpenFailure open_failure_of(DWORD error);

}  // namespace grainmap::host::windows
