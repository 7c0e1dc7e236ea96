// A comma between two digits ("40,5"): the reader takes it as a separator between two values,
// so a decimal comma splits a number in two. Whether it was meant as a decimal comma is for the
// caller to judge, by reading the line both ways ("45,27" is as likely a pair as a decimal).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace grainmap::check {

// The position of the first comma in `line` that has a digit on either side; nothing when
// there is none.
std::optional<std::size_t> decimal_comma_at(std::string_view line);

// `line` with each comma that has a digit on either side made a point: "40,5 20,1" gives
// "40.5 20.1", "1,2,3" gives "1.2.3".
std::string with_decimal_points(std::string_view line);

// Where a finding about the comma at `comma` starts showing the line: at its start when the
// comma is among the first kShownLineLimit bytes, else at the blank-separated word that holds
// it, so that the comma is always in what is shown.
std::size_t shown_from(std::string_view line, std::size_t comma);

}  // namespace grainmap::check
