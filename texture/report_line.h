// The lines of grainmap.out, for grainmap's record loop and for every other writer of the same
// report (the web page's, grainmap-table's).
//
// Contract:
//  1. put_report_line puts the line of a sample at `at` and returns the end of what it put: a
//     blank, the sand as a fixed-point field, a blank, the clay's field, a blank, the label's
//     names without their leading "/", and CR LF. It puts at most kLongestReportLine bytes.
//  2. kErrorLine is the line of a record that cannot be read, " ERROR - please check your
//     inputs" and CR LF: the same in the report and on the console. kErrorText is its text
//     alone, without the blank before it and the line end.
//  3. Header-only: the line needs only the fixed-point field and the label.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "common/record_bytes.h"
#include "texture/fixed_field.h"
#include "texture/texture_label.h"

namespace grainmap {

inline constexpr std::string_view kErrorLine = " ERROR - please check your inputs\r\n";
static_assert(kErrorLine.ends_with(kLineEnd));
inline constexpr std::string_view kErrorText =
    kErrorLine.substr(1, kErrorLine.size() - 1 - kLineEnd.size());

// " " sand " " clay " " and the label's names without their leading "/". Every copy has a
// fixed length: the label goes in whole, and the line end then lands just after its names.
inline constexpr std::size_t kLongestReportLine =
    1 + kFixedFieldWidth + 1 + kFixedFieldWidth + 1 + kTextureLabelLength - 1 + kLineEnd.size();

inline char* put_report_line(char* at, float sand, float clay, const TextureLabel& label) {
  *at++ = ' ';
  at = put_fixed_field(sand, at);
  *at++ = ' ';
  at = put_fixed_field(clay, at);
  *at++ = ' ';
  std::copy(label.text.begin() + 1, label.text.end(), at);
  at += label.names_length - 1;
  return std::copy(kLineEnd.begin(), kLineEnd.end(), at);
}

}  // namespace grainmap
