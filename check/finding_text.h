// grainmap-check's output: where its findings and counts are printed.
//
//  1. finding_line(file, finding) is "FILE:LINE: MESSAGE" or, for a finding over several lines,
//     "FILE:FIRST-LAST: MESSAGE", ending in LF; "FILE: MESSAGE" for one about the file as a
//     whole (its name).
//  2. summary_lines(file, counts) is one "FILE: WHAT: COUNT" line per count of summary_counts
//     (findings.h), in its order, each ending in LF.
#pragma once

#include <string>
#include <string_view>

#include "check/findings.h"

namespace grainmap::check {

std::string finding_line(std::string_view file_name, const Finding& finding);

std::string summary_lines(std::string_view file_name, const CheckCounts& counts);

}  // namespace grainmap::check
