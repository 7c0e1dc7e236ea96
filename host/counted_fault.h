// One fault of the seam (fault_seam.h) as both hosts count it: armed with the call that is to
// fail first and the host's reason, it spares the calls before that one, then fails that call
// and, unless it strikes once only, every call after it. Lock-free: any thread may count.
#pragma once

#include <atomic>
#include <cstdint>

#include "host/types.h"

namespace grainmap::host {

class CountedFault {
 public:
  enum class Strikes : std::uint8_t { FromThenOn, Once };

  constexpr explicit CountedFault(Strikes strikes) : strikes_(strikes) {}

  // `first` counts from now: 1 is the next call.
  void arm(std::uint32_t first, ErrorReason reason) {
    spared_.store(first > 0 ? first - 1 : 0);
    reason_.store(reason.number);  // after the count: a call that sees the reason sees it too
  }

  // The reason the call being counted fails with; kNoError when it is left alone.
  ErrorReason count_call() {
    if (reason_.load(std::memory_order_relaxed) == 0 || spare_one()) return kNoError;
    return ErrorReason{strikes_ == Strikes::Once ? reason_.exchange(0) : reason_.load()};
  }

 private:
  bool spare_one() {
    std::uint32_t left = spared_.load(std::memory_order_relaxed);
    while (left > 0) {
      if (spared_.compare_exchange_weak(left, left - 1)) return true;
    }
    return false;
  }

  Strikes strikes_;
  std::atomic<std::int32_t> reason_{0};
  std::atomic<std::uint32_t> spared_{0};  // calls still to be left alone
};

}  // namespace grainmap::host
