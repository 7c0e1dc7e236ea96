#include "host/stack_trace.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>

namespace grainmap::host {

namespace {

// Frames the walk may find before the caller's: this routine's own, and those of a wrapper
// around backtrace (the sanitizers' runtimes put one there).
constexpr std::size_t kFramesBeforeTheCaller = 4;

}  // namespace

CallStack walk_call_stack() {
  std::array<void*, kMaxCallFrames + kFramesBeforeTheCaller> addresses;
  const int walked = ::backtrace(addresses.data(), static_cast<int>(addresses.size()));
  const auto end = addresses.begin() + std::max(walked, 0);
  // The caller's frame is the one that returns where this routine returns to.
  const auto caller = std::find(addresses.begin(), end, __builtin_return_address(0));
  CallStack stack;
  for (auto at = caller == end ? addresses.begin() + 1 : caller;
       at < end && stack.count < kMaxCallFrames; ++at) {
    void* const address = *at;
    CallFrame& frame = stack.frames[stack.count++];
    frame.address = reinterpret_cast<std::uintptr_t>(address);
    Dl_info object{};
    if (::dladdr(address, &object) != 0 && object.dli_fname != nullptr) {
      const std::string_view file = object.dli_fname;
      frame.module = file.substr(file.find_last_of('/') + 1);
    }
  }
  return stack;
}

void prepare_call_stack_walk() {
  // The first walk loads the unwinder, which allocates; do it while memory is at hand.
  std::array<void*, 1> address;
  ::backtrace(address.data(), 1);
}

}  // namespace grainmap::host
