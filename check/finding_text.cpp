/*
 * Formats findings and counts as lines of text, each led by the file's name.
 */
#include "check/finding_text.h"

#include "check/shown_text.h"

namespace grainmap::check {

std::string finding_line(std::string_view file_name, const Finding& finding) {
  if (finding.first_line == 0) return concatenated({file_name, ": ", finding.message, "\n"});
  const std::string first = std::to_string(finding.first_line);
  if (finding.last_line == finding.first_line) {
    return concatenated({file_name, ":", first, ": ", finding.message, "\n"});
  }
  return concatenated(
      {file_name, ":", first, "-", std::to_string(finding.last_line), ": ", finding.message, "\n"});
}

std::string summary_lines(std::string_view file_name, const CheckCounts& counts) {
  std::string text;
  for (const SummaryCount& count : summary_counts(counts)) {
    text += concatenated({file_name, ": ", count.what, ": ", std::to_string(count.count), "\n"});
  }
  return text;
}

}  // namespace grainmap::check
