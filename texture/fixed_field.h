// The 5-character fixed-point field in which every sample value is shown.
//
// Contract, for any float:
//  1. The stored value, taken exactly, is rounded to one decimal place, to nearest; an exact half
//     rounds away from zero (12.25 gives " 12.3", -0.25 gives " -0.3"). Note that 0.35 is stored
//     as 0.3499999940 and gives "  0.3".
//  2. The text is a minus sign only when the rounded value is negative and non-zero, the integer
//     digits ("0" below 1), ".", the decimal digit; never a plus sign or an exponent. So -0.0 and
//     -0.04 give "  0.0".
//  3. It is right-aligned in 5 characters: 40 gives " 40.0", 99.96 gives "100.0".
//  4. "*****" when the text would be longer than 5 characters (1000.0 or more, -100.0 or less
//     after rounding; 999.95 is stored as 999.9500122 and so gives "*****"), for subnormal values,
//     and for infinities and NaNs.
//  5. trimmed() is the field without its leading blanks; never empty.
//  6. The field is worked out from the value's bits with integer arithmetic alone: the calling
//     thread's floating-point modes (rounding, flush-to-zero, denormals-are-zero, traps) do not
//     matter, no exception flag is raised, and no guard is needed (fixed_field.cpp).
#pragma once

#include <array>
#include <string_view>

namespace grainmap {

inline constexpr std::size_t kFixedFieldWidth = 5;

struct FixedField {
  std::array<char, kFixedFieldWidth> text;
  std::string_view view() const { return {text.data(), text.size()}; }

  // The field without its leading blanks ("40.0"), as a message or a table cell shows a value.
  std::string_view trimmed() const {
    const std::string_view field = view();
    return field.substr(field.find_first_not_of(' '));
  }
};

FixedField fixed_field(float value);

// The same five characters put at `out`; returns the end of them.
char* put_fixed_field(float value, char* out);

}  // namespace grainmap
