/*
 * Keeps process-wide switches that make chosen host calls fail or meet a swapped file. The faults
 * functions arm them, and the posix functions consult them from within opens, closes and looks.
 */
#include "host/fault_seam.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/counted_fault.h"
#include "host/posix/fault_state.h"

namespace grainmap::host {
namespace {

std::atomic<bool> g_files_shared_without_lock{false};
CountedFault g_close_fault{CountedFault::Strikes::FromThenOn};
CountedFault g_open_fault{CountedFault::Strikes::Once};
std::string g_replacement;  // written before the flag is set
std::atomic<bool> g_rename_armed{false};

}  // namespace

namespace faults {

void share_files_without_lock() { g_files_shared_without_lock.store(true); }

void fail_closes_from(std::uint32_t first, ErrorReason reason) { g_close_fault.arm(first, reason); }

void fail_open_once(std::uint32_t nth, ErrorReason reason) { g_open_fault.arm(nth, reason); }

void rename_over_first_look(std::string_view replacement) {
  g_replacement = replacement;
  g_rename_armed.store(true, std::memory_order_release);
}

}  // namespace faults

namespace posix {

bool files_shared_without_lock() {
  // Relaxed is enough, as the flag publishes no other data.
  return g_files_shared_without_lock.load(std::memory_order_relaxed);
}

ErrorReason close_failure() { return g_close_fault.count_call(); }

int open_failure() { return g_open_fault.count_call().number; }

void after_look(const char* path) {
  // The exchange disarms as it tests, so one arming gives one rename even when threads look at
  // once. Its acquire pairs with the release store, making g_replacement visible here.
  if (g_rename_armed.exchange(false, std::memory_order_acquire)) {
    (void)std::rename(g_replacement.c_str(), path);
  }
}

}  // namespace posix
}  // namespace grainmap::host
