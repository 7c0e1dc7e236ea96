#include "check/decimal_comma.h"

#include "check/shown_text.h"

namespace grainmap::check {
namespace {

constexpr std::string_view kWordSeparators = " \t";
// The comma and the digits on either side must show.
constexpr std::size_t kShownAroundComma = 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// `at` is a comma and not at either end of the line.
bool is_between_digits(std::string_view line, std::size_t at) {
  return is_digit(line[at - 1]) && is_digit(line[at + 1]);
}

}  // namespace

std::optional<std::size_t> decimal_comma_at(std::string_view line) {
  for (std::size_t at = line.find(',', 1); at != std::string_view::npos && at + 1 < line.size();
       at = line.find(',', at + 1)) {
    if (is_between_digits(line, at)) return at;
  }
  return std::nullopt;
}

std::string with_decimal_points(std::string_view line) {
  std::string text(line);
  for (std::size_t at = text.find(',', 1); at != std::string::npos && at + 1 < text.size();
       at = text.find(',', at + 1)) {
    if (is_between_digits(text, at)) text[at] = '.';
  }
  return text;
}

std::size_t shown_from(std::string_view line, std::size_t comma) {
  if (comma + kShownAroundComma <= kShownLineLimit) return 0;
  const std::size_t separator = line.find_last_of(kWordSeparators, comma);
  const std::size_t word = separator == std::string_view::npos ? 0 : separator + 1;
  // A word too long to show whole from its start: show the bytes just before the comma.
  return comma + kShownAroundComma - word <= kShownLineLimit
             ? word
             : comma + kShownAroundComma - kShownLineLimit;
}

}  // namespace grainmap::check
