// The active call frames of the calling thread, for the stack trace of a fatal report.
//
// Contract:
//  1. walk_call_stack gives the frames innermost first, starting with the caller of
//     walk_call_stack, at most kMaxCallFrames of them; it never allocates and never fails (a frame
//     whose module cannot be told has an empty module name).
//  2. The walk may need to load the host's unwinder, which allocates, on its first use;
//     prepare_call_stack_walk makes that first use early, while memory is at hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace grainmap::host {

inline constexpr std::size_t kMaxCallFrames = 20;

struct CallFrame {
  std::uintptr_t address = 0;
  std::string_view module;  // the file name of the program or library, without its directory
};

struct CallStack {
  std::array<CallFrame, kMaxCallFrames> frames{};
  std::size_t count = 0;
};

[[gnu::noinline]] CallStack walk_call_stack();

void prepare_call_stack_walk();

}  // namespace grainmap::host
