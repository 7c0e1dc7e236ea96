// Compares texts that may be large (a report file, a run's standard output) without printing
// them whole: a mismatch shows the first line that differs, where it is, and both sizes.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

namespace grainmap::testing {

// Lines end after their LF; a last line may have none.
::testing::AssertionResult same_text(std::string_view actual, std::string_view expected);

}  // namespace grainmap::testing
