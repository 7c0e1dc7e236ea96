// grainmap itself, with host faults armed from the environment before the run, for the tests of
// failures that cannot be provoked from outside. GRAINMAP_HOST_FAULTS holds words separated by
// blanks:
//   shared-without-lock   files are opened as on a file system that refuses every lock
//   close-fails-from=N    closes of files fail (EIO) from the N-th on
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>

#include "driver/program.h"
#include "host/fault_seam.h"

namespace {

void arm(const std::string& fault) {
  constexpr std::string_view kCloseFailsFrom = "close-fails-from=";
  if (fault == "shared-without-lock") {
    grainmap::host::faults::share_files_without_lock();
  } else if (fault.starts_with(kCloseFailsFrom)) {
    const auto first = static_cast<std::uint32_t>(std::stoul(fault.substr(kCloseFailsFrom.size())));
    grainmap::host::faults::fail_closes_from(first, grainmap::host::ErrorReason{EIO});
  } else {
    std::exit(125);  // a fault the tests do not know: no run at all
  }
}

}  // namespace

int main() {
  if (const char* faults = std::getenv("GRAINMAP_HOST_FAULTS")) {
    std::istringstream words(faults);
    for (std::string fault; words >> fault;) arm(fault);
  }
  grainmap::run_grainmap();
}
