#include "host/stack_trace.h"

#include <dlfcn.h>
#include <execinfo.h>

namespace grainmap::host {

CallStack walk_call_stack() {
  std::array<void*, kMaxCallFrames + 1> addresses;  // and this routine's own frame
  const int walked = ::backtrace(addresses.data(), static_cast<int>(addresses.size()));
  CallStack stack;
  for (std::size_t i = 1; i < static_cast<std::size_t>(walked); ++i) {
    CallFrame& frame = stack.frames[stack.count++];
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[i]);
    Dl_info object{};
    if (::dladdr(addresses[i], &object) != 0 && object.dli_fname != nullptr) {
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
