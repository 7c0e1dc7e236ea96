// The end of the process, and the threads' way of giving way to one another.
#pragma once

#include <cstdint>

namespace grainmap::host {

// Lets another thread run before this one goes on.
void yield_processor();

// Parks the calling thread until another thread ends the process.
[[noreturn]] void wait_for_process_end();

// Ends the process at once, with `status` as its exit status: all 32 bits where the host keeps
// them, the low 8 bits where it keeps no more. Nothing is flushed: nothing is buffered.
[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace grainmap::host
