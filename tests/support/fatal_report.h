// A fatal report as the tests of every host read it: the lines before the stack trace, and the
// layout of the trace itself, whose addresses differ from run to run.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grainmap::testing {

inline const std::string kTraceHeader =
    "Image              PC        Routine            Line        Source             \r\n";

// The report without its stack trace; the whole of it when it has none.
std::string before_stack_trace(const std::string& err);

// The first call line of a stack trace: the module as shown, without its fill, and the code
// address as shown (the low 32 bits of the address).
struct CallLine {
  std::string module;
  std::uint32_t address = 0;
};

// Nothing when the report has no trace or its first call line is not laid out as one.
std::optional<CallLine> first_call_line(const std::string& err);

// Checks a severe report's stack trace for layout, not for addresses: the header, then 1 to
// 20 call lines, the first of them in the program itself (the walk begins where the report
// is made), whose module is shown as `program`, and nothing after the last.
::testing::AssertionResult has_stack_trace_layout(const std::string& err, std::string_view program);

}  // namespace grainmap::testing
