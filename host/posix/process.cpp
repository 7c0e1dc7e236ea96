#include "host/process.h"

#include <sched.h>
#include <unistd.h>

namespace grainmap::host {

void yield_processor() { ::sched_yield(); }

void wait_for_process_end() {
  for (;;) ::pause();
}

// This host keeps the low 8 bits of an exit status.
void exit_process(std::uint32_t status) { ::_exit(static_cast<int>(status & 0xFFu)); }

}  // namespace grainmap::host
