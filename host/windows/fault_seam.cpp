// Faults for the tests of the program's answers to failures: the sharing rule given up, closes
// that fail, an open that fails.
#include "host/fault_seam.h"

#include <atomic>
#include <cstdint>

#include "host/windows/fault_state.h"

namespace grainmap::host {
namespace {

std::atomic<bool> g_writes_shared{false};
std::atomic<std::int32_t> g_close_failure{0};
std::atomic<std::uint32_t> g_closes_before_failure{0};  // closes that still succeed
std::atomic<std::int32_t> g_open_failure{0};            // 0 once the failing open was made
std::atomic<std::uint32_t> g_opens_before_failure{0};   // opens that still succeed

// Spares one more call from its fault: takes one from `count`; false when none is left to spare.
bool spare_one(std::atomic<std::uint32_t>& count) {
  std::uint32_t left = count.load(std::memory_order_relaxed);
  while (left > 0) {
    if (count.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

}  // namespace

namespace faults {

void share_files_without_lock() { g_writes_shared.store(true); }

void fail_closes_from(std::uint32_t first, ErrorReason reason) {
  g_closes_before_failure.store(first > 0 ? first - 1 : 0);
  g_close_failure.store(reason.number);
}

void fail_open_once(std::uint32_t nth, ErrorReason reason) {
  g_opens_before_failure.store(nth > 0 ? nth - 1 : 0);
  g_open_failure.store(reason.number);
}

// open_input opens the name as it is: there is no look of its own to come between.
void rename_over_first_look(std::string_view) {}

}  // namespace faults

namespace windows {

bool files_shared_without_lock() { return g_writes_shared.load(std::memory_order_relaxed); }

ErrorReason close_failure() {
  if (spare_one(g_closes_before_failure)) return kNoError;
  return ErrorReason{g_close_failure.load(std::memory_order_relaxed)};
}

DWORD open_failure() {
  if (g_open_failure.load(std::memory_order_relaxed) == 0) return ERROR_SUCCESS;
  if (spare_one(g_opens_before_failure)) return ERROR_SUCCESS;
  return static_cast<DWORD>(g_open_failure.exchange(0));
}

}  // namespace windows
}  // namespace grainmap::host
