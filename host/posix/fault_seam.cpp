#include "host/fault_seam.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/posix/fault_state.h"

namespace grainmap::host {
namespace {

std::atomic<bool> g_files_shared_without_lock{false};
std::atomic<std::int32_t> g_close_failure{0};
std::atomic<std::uint32_t> g_closes_before_failure{0};  // closes that still succeed
std::atomic<std::int32_t> g_open_failure{0};            // 0 once the failing open was made
std::atomic<std::uint32_t> g_opens_before_failure{0};   // opens that still succeed
std::string g_replacement;                              // written before the flag is set
std::atomic<bool> g_rename_armed{false};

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

void share_files_without_lock() { g_files_shared_without_lock.store(true); }

void fail_closes_from(std::uint32_t first, ErrorReason reason) {
  g_closes_before_failure.store(first > 0 ? first - 1 : 0);
  g_close_failure.store(reason.number);
}

void fail_open_once(std::uint32_t nth, ErrorReason reason) {
  g_opens_before_failure.store(nth > 0 ? nth - 1 : 0);
  g_open_failure.store(reason.number);
}

void rename_over_first_look(std::string_view replacement) {
  g_replacement = replacement;
  g_rename_armed.store(true, std::memory_order_release);
}

}  // namespace faults

namespace posix {

bool files_shared_without_lock() {
  return g_files_shared_without_lock.load(std::memory_order_relaxed);
}

ErrorReason close_failure() {
  if (spare_one(g_closes_before_failure)) return kNoError;
  return ErrorReason{g_close_failure.load(std::memory_order_relaxed)};
}

int open_failure() {
  if (g_open_failure.load(std::memory_order_relaxed) == 0) return 0;
  if (spare_one(g_opens_before_failure)) return 0;
  return g_open_failure.exchange(0);
}

void after_look(const char* path) {
  if (g_rename_armed.exchange(false, std::memory_order_acquire)) {
    (void)std::rename(g_replacement.c_str(), path);
  }
}

}  // namespace posix
}  // namespace grainmap::host
