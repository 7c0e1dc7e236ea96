// A cell's number as a spreadsheet writes it, and the value grainmap stores for it.
//
// Contract:
//  1. trimmed_cell is the cell's text without the blanks, tabs and no-break spaces (UTF-8
//     C2 A0) around it.
//  2. A number, in a table whose decimal mark is M, is: an optional sign, then digits with at
//     most one M among them (at least one digit; "45", "45,7", ",5", "45,"), then optionally an
//     E or e, an optional sign and digits. Nothing else: no sign elsewhere ("20-30" is a range,
//     not 20e-30), no D or Q exponent, no thousands separator, no unit, no blank inside.
//  3. CellNumbers::read gives, for a trimmed cell, the number's text with a point as its
//     decimal mark (the text convert_number and exact_decimal read), or the cell's problem:
//     Empty; OtherMark, a number written with the other decimal mark ("45.7" in a table of
//     decimal commas); NotANumber for anything else ("n.d.", "<2", "-", "1.234,5", "45,7%").
//     The text stays valid until the next read.
//  4. mark_of_cell tells which decimal mark a cell's number shows: Comma for a number with a
//     comma read as a decimal comma, Point for one with a point; nothing for a cell without
//     either (an integer, a text).
//  5. stored_value gives the value grainmap stores for a number's text (convert_number's), in
//     percent; OutOfRange beyond the largest float. exact_value gives the number exactly
//     (driver/reader/exact_decimal.h), a text whose exponent is too long for an exact decimal
//     being the zero grainmap stores for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "driver/reader/exact_decimal.h"
#include "table/dialect.h"

namespace grainmap::table {

enum class CellProblem : std::uint8_t { None, Empty, OtherMark, NotANumber, OutOfRange };

std::string_view trimmed_cell(std::string_view cell);

bool is_number_text(std::string_view text, char decimal_mark);

struct NumberText {
  CellProblem problem = CellProblem::None;
  std::string_view text;  // with a point as its decimal mark; only when problem is None
};

class CellNumbers {
 public:
  explicit CellNumbers(DecimalMark mark) : mark_(mark) {}

  NumberText read(std::string_view trimmed);

 private:
  DecimalMark mark_;
  std::string with_point_;
};

std::optional<DecimalMark> mark_of_cell(std::string_view trimmed);

struct StoredValue {
  float value = 0.0f;
  CellProblem problem = CellProblem::None;
};

StoredValue stored_value(std::string_view number_text);

// Nothing when the text's value is beyond the largest float in any case.
std::optional<ExactDecimal> exact_value(std::string_view number_text);

}  // namespace grainmap::table
