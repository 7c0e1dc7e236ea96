// Faults for the tests of the program's answers to failures: the sharing rule given up, and
// closes that fail.
#include "host/fault_seam.h"

#include <atomic>
#include <cstdint>

#include "host/windows/fault_state.h"

namespace grainmap::host {
namespace {

std::atomic<bool> g_writes_shared{false};
std::atomic<std::int32_t> g_close_failure{0};
std::atomic<std::uint32_t> g_closes_before_failure{0};  // closes that still succeed

}  // namespace

namespace faults {

void share_files_without_lock() { g_writes_shared.store(true); }

void fail_closes_from(std::uint32_t first, ErrorReason reason) {
  g_closes_before_failure.store(first > 0 ? first - 1 : 0);
  g_close_failure.store(reason.number);
}

}  // namespace faults

namespace windows {

DWORD file_share_mode() {
  return g_writes_shared.load(std::memory_order_relaxed) ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                         : FILE_SHARE_READ;
}

ErrorReason close_failure() {
  std::uint32_t before = g_closes_before_failure.load(std::memory_order_relaxed);
  while (before > 0) {
    if (g_closes_before_failure.compare_exchange_weak(before, before - 1)) return kNoError;
  }
  return ErrorReason{g_close_failure.load(std::memory_order_relaxed)};
}

}  // namespace windows
}  // namespace grainmap::host
