// grainmap itself, with host faults armed from the environment before the run, for the tests of
// failures that cannot be provoked from outside. GRAINMAP_HOST_FAULTS holds words separated by
// blanks:
//   shared-without-lock       files are opened as on a file system that refuses every lock
//   close-fails-from=N        closes of files fail (EIO) from the N-th on
//   open-fails-once=N:ERROR   the N-th open of a file fails with ERROR (a name of kErrors)
//   rename-after-look=NAME    NAME is renamed over the first name the sample open looks at
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "driver/program.h"
#include "host/fault_seam.h"

namespace {

struct NamedError {
  std::string_view name;
  int number;
};

// The reasons an open may be made to fail with: one for each row of the connect table that no
// file in a test's directory gives on demand.
constexpr std::array<NamedError, 5> kErrors{{
    {"EROFS", EROFS},
    {"EMFILE", EMFILE},
    {"ENODEV", ENODEV},
    {"ENAMETOOLONG", ENAMETOOLONG},
    {"EIO", EIO},
}};

[[noreturn]] void unknown_fault() {
  std::exit(125);  // a fault the tests do not know: no run at all
}

int error_named(std::string_view name) {
  for (const NamedError& error : kErrors) {
    if (error.name == name) return error.number;
  }
  unknown_fault();
}

std::uint32_t count_of(const std::string& text) {
  return static_cast<std::uint32_t>(std::stoul(text));
}

void arm(const std::string& fault) {
  constexpr std::string_view kCloseFailsFrom = "close-fails-from=";
  constexpr std::string_view kOpenFailsOnce = "open-fails-once=";
  constexpr std::string_view kRenameAfterLook = "rename-after-look=";
  namespace faults = grainmap::host::faults;
  if (fault == "shared-without-lock") {
    faults::share_files_without_lock();
  } else if (fault.starts_with(kCloseFailsFrom)) {
    faults::fail_closes_from(count_of(fault.substr(kCloseFailsFrom.size())),
                             grainmap::host::ErrorReason{EIO});
  } else if (fault.starts_with(kOpenFailsOnce)) {
    const std::size_t colon = fault.find(':');
    if (colon == std::string::npos) unknown_fault();
    const std::string nth = fault.substr(kOpenFailsOnce.size(), colon - kOpenFailsOnce.size());
    faults::fail_open_once(count_of(nth),
                           grainmap::host::ErrorReason{error_named(fault.substr(colon + 1))});
  } else if (fault.starts_with(kRenameAfterLook)) {
    faults::rename_over_first_look(fault.substr(kRenameAfterLook.size()));
  } else {
    unknown_fault();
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
