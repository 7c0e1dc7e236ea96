// The end of the process, and the threads' way of giving way to one another.
#pragma once

#include <cstdint>

namespace grainmap::host {

// At the start of the run, before anything is written: a write to a pipe (or socket) whose
// reader has gone then fails with the host's reason, as any failed write does, instead of the
// host ending the process on the spot without a report (POSIX: SIGPIPE is ignored; Windows has
// no such signal, and its write fails already).
void report_writes_without_reader();

// Lets another thread run before this one goes on.
void yield_processor();

// Parks the calling thread until another thread ends the process.
[[noreturn]] void wait_for_process_end();

// Ends the process at once, with `status` as its exit status: all 32 bits where the host keeps
// them, the low 8 bits where it keeps no more. Nothing is flushed: nothing is buffered.
[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace grainmap::host
