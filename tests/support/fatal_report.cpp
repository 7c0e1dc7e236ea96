/*
 * Cuts a fatal report at its trace header and parses or checks the call lines behind it. One
 * regular expression defines a call line for both uses, so the parser accepts no line that the
 * layout check would refuse. Lines keep their CR LF throughout, because the expression includes
 * it.
 */
#include "tests/support/fatal_report.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace grainmap::testing {

// Must agree with the {17} in the expression below.
constexpr std::size_t kModuleWidth = 17;
constexpr std::size_t kMostCallLines = 20;

std::string before_stack_trace(const std::string& err) {
  // Without a header, find gives npos, and min turns it into the whole length.
  return err.substr(0, std::min(err.find(kTraceHeader), err.size()));
}

namespace {

// A call line: its module column and its code address.
const std::regex& call_line_layout() {
  static const std::regex kCallLine("([ -~]{17})  ([0-9A-F]{8})  Unknown {15}Unknown  Unknown\r\n");
  return kCallLine;
}

}  // namespace

std::optional<CallLine> first_call_line(const std::string& err) {
  const std::size_t header = err.find(kTraceHeader);
  if (header == std::string::npos) return std::nullopt;
  const std::size_t start = header + kTraceHeader.size();
  // With no LF left, npos + 1 wraps to 0 and the count becomes huge; substr then takes the rest,
  // which fails the match.
  const std::string line = err.substr(start, err.find('\n', start) + 1 - start);
  std::smatch parts;
  if (!std::regex_match(line, parts, call_line_layout())) return std::nullopt;
  std::string module = parts[1];
  module.erase(module.find_last_not_of(' ') + 1);
  return CallLine{module, static_cast<std::uint32_t>(std::stoul(parts[2], nullptr, 16))};
}

::testing::AssertionResult has_stack_trace_layout(const std::string& err,
                                                  std::string_view program) {
  const std::size_t header = err.find(kTraceHeader);
  if (header == std::string::npos) return ::testing::AssertionFailure() << "no trace header";
  std::string_view calls = std::string_view(err).substr(header + kTraceHeader.size());
  std::vector<std::string> lines;
  while (!calls.empty()) {
    // An unterminated rest becomes a line of its own and fails the layout.
    const std::size_t end = std::min(calls.find('\n'), calls.size() - 1) + 1;
    lines.emplace_back(calls.substr(0, end));
    calls.remove_prefix(end);
  }
  if (lines.empty() || lines.size() > kMostCallLines) {
    return ::testing::AssertionFailure() << lines.size() << " call lines";
  }
  for (const std::string& line : lines) {
    if (!std::regex_match(line, call_line_layout())) {
      return ::testing::AssertionFailure() << "[" << line << "]";
    }
  }
  std::string module(program);
  // Padding makes the comparison cover the full column: "grainmap" gets nine blanks, so
  // "grainmap-plot" does not pass for it.
  module.resize(std::max(module.size(), kModuleWidth), ' ');
  if (!lines.front().starts_with(module)) {
    return ::testing::AssertionFailure() << "innermost call outside the program: " << lines.front();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace grainmap::testing
