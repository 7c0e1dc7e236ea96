#include "tests/support/same_text.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace grainmap::testing {
namespace {

constexpr std::size_t kShownLineLength = 200;  // longer lines are shown cut

// The line that starts at `at`, with its LF; empty at the end of the text.
std::string_view line_at(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const std::size_t end = std::min(text.find('\n', at), text.size() - 1);
  return text.substr(at, end + 1 - at);
}

std::string shown(std::string_view line) {
  if (line.empty()) return "(end of text)";
  const std::string head(line.substr(0, kShownLineLength));
  return ::testing::PrintToString(head) + (line.size() > kShownLineLength ? "..." : "");
}

std::string size_of(std::string_view text) {
  return std::to_string(text.size()) + " bytes, " +
         std::to_string(std::count(text.begin(), text.end(), '\n')) + " LF";
}

}  // namespace

::testing::AssertionResult same_text(std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // The first differing byte lies in the line that starts after the last LF before it.
  const auto differs = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                    expected.begin())
          .first -
      actual.begin());
  const std::size_t line_end_before = actual.substr(0, differs).rfind('\n');
  const std::size_t line_start =
      line_end_before == std::string_view::npos ? 0 : line_end_before + 1;
  const auto line_number = std::count(actual.begin(), actual.begin() + line_start, '\n') + 1;
  return ::testing::AssertionFailure()
         << "line " << line_number << " differs (byte " << differs << "):\n  actual   "
         << shown(line_at(actual, line_start)) << "\n  expected "
         << shown(line_at(expected, line_start)) << "\nactual " << size_of(actual) << "; expected "
         << size_of(expected);
}

}  // namespace grainmap::testing
