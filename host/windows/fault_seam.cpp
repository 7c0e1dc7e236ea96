// Faults for the tests of the program's answers to failures: the sharing rule given up, closes
// that fail, an open that fails.
#include "host/fault_seam.h"

#include <atomic>
#include <cstdint>

#include "host/counted_fault.h"
#include "host/windows/fault_state.h"

namespace grainmap::host {
namespace {

std::atomic<bool> g_writes_shared{false};
CountedFault g_close_fault{CountedFault::Strikes::FromThenOn};
CountedFault g_open_fault{CountedFault::Strikes::Once};

}  // namespace

namespace faults {

void share_files_without_lock() { g_writes_shared.store(true); }

void fail_closes_from(std::uint32_t first, ErrorReason reason) { g_close_fault.arm(first, reason); }

void fail_open_once(std::uint32_t nth, ErrorReason reason) { g_open_fault.arm(nth, reason); }

// open_input opens the name as it is: there is no look of its own to come between.
void rename_over_first_look(std::string_view) {}

}  // namespace faults

namespace windows {

bool files_shared_without_lock() { return g_writes_shared.load(std::memory_order_relaxed); }

ErrorReason close_failure() { return g_close_fault.count_call(); }

DWORD open_failure() { return static_cast<DWORD>(g_open_fault.count_call().number); }

}  // namespace windows
}  // namespace grainmap::host
