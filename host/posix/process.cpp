#include "host/process.h"

#include <sched.h>
#include <unistd.h>

#include <csignal>

namespace grainmap::host {

// The write then fails with EPIPE. Ignoring is process-wide and passes to every thread; the
// program starts no other program that could inherit it.
void report_writes_without_reader() { std::signal(SIGPIPE, SIG_IGN); }

void yield_processor() { ::sched_yield(); }

void wait_for_process_end() {
  for (;;) ::pause();
}

// This host keeps the low 8 bits of an exit status.
void exit_process(std::uint32_t status) { ::_exit(static_cast<int>(status & 0xFFu)); }

}  // namespace grainmap::host
