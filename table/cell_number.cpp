/*
 * Turns the text of a table cell into a number the sample reader's conversion can take. A cell is
 * trimmed first, then checked against one decimal mark and rewritten with a point where needed,
 * and only then converted to a stored float or an exact decimal. Trimming and reading give views,
 * so the cell's text must outlive their results.
 */
#include "table/cell_number.h"

#include "driver/reader/number_conversion.h"
#include "driver/reader/number_text.h"

namespace grainmap::table {
namespace {

constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// The text must not be empty, since front() needs a character; trimmed_cell checks that before
// each call.
bool is_blank_at_start(std::string_view text) {
  return text.front() == ' ' || text.front() == '\t' || text.starts_with(kNoBreakSpace);
}

bool is_blank_at_end(std::string_view text) {
  return text.back() == ' ' || text.back() == '\t' || text.ends_with(kNoBreakSpace);
}

// Counts on is_blank_at_start having said yes. The no-break space is two bytes in UTF-8, and
// cutting one would leave half a character.
std::size_t blank_length_at_start(std::string_view text) {
  return text.starts_with(kNoBreakSpace) ? kNoBreakSpace.size() : 1;
}

std::size_t blank_length_at_end(std::string_view text) {
  return text.ends_with(kNoBreakSpace) ? kNoBreakSpace.size() : 1;
}

// Digits from `at`; gives the place after them.
std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

char other_mark(DecimalMark mark) { return mark == DecimalMark::Comma ? '.' : ','; }

}  // namespace

std::string_view trimmed_cell(std::string_view cell) {
  while (!cell.empty() && is_blank_at_start(cell)) cell.remove_prefix(blank_length_at_start(cell));
  while (!cell.empty() && is_blank_at_end(cell)) cell.remove_suffix(blank_length_at_end(cell));
  return cell;
}

bool is_number_text(std::string_view text, char decimal_mark) {
  std::size_t at = 0;
  if (at < text.size() && is_sign(text[at])) ++at;
  const std::size_t whole_end = skip_digits(text, at);
  std::size_t digits = whole_end - at;
  at = whole_end;
  if (at < text.size() && text[at] == decimal_mark) {
    const std::size_t fraction_end = skip_digits(text, at + 1);
    // Less 1 for the mark itself: in "12,5" `at` is 2 and fraction_end 4, so 1 digit joins the 2
    // before it. "5," and ",5" pass, a lone "," does not.
    digits += fraction_end - at - 1;
    at = fraction_end;
  }
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && is_sign(text[at])) ++at;
    const std::size_t exponent_end = skip_digits(text, at);
    if (exponent_end == at) return false;
    at = exponent_end;
  }
  return at == text.size();
}

NumberText CellNumbers::read(std::string_view trimmed) {
  if (trimmed.empty()) return {CellProblem::Empty, {}};
  const char mark = decimal_char(mark_);
  if (!is_number_text(trimmed, mark)) {
    // Under a decimal comma "1.5" is OtherMark, while "1,234.5" fits neither mark and is
    // NotANumber.
    const bool other = is_number_text(trimmed, other_mark(mark_));
    return {other ? CellProblem::OtherMark : CellProblem::NotANumber, {}};
  }
  if (mark_ == DecimalMark::Point) return {CellProblem::None, trimmed};
  const std::size_t comma = trimmed.find(',');
  if (comma == std::string_view::npos) return {CellProblem::None, trimmed};
  // The view returned below points into with_point_, so it holds only until a later read()
  // rewrites the buffer. The check above let through at most one comma, so one replacement is
  // enough.
  with_point_.assign(trimmed);
  with_point_[comma] = '.';
  return {CellProblem::None, with_point_};
}

// "12" has no mark and "1.234,5" fits neither, so both give nullopt; "1,234" counts as a decimal
// comma.
std::optional<DecimalMark> mark_of_cell(std::string_view trimmed) {
  for (const DecimalMark mark : {DecimalMark::Comma, DecimalMark::Point}) {
    if (trimmed.find(decimal_char(mark)) != std::string_view::npos &&
        is_number_text(trimmed, decimal_char(mark))) {
      return mark;
    }
  }
  return std::nullopt;
}

StoredValue stored_value(std::string_view number_text) {
  const Conversion converted = convert_number(number_text);
  if (!converted.ok) return {0.0f, CellProblem::OutOfRange};
  return {converted.value, CellProblem::None};
}

// Gives nothing only when exact_decimal and convert_number both refuse the text.
std::optional<ExactDecimal> exact_value(std::string_view number_text) {
  if (std::optional<ExactDecimal> exact = exact_decimal(number_text)) return exact;
  // An exponent of more than four significant digits: grainmap stores zero for a negative one
  // and refuses a positive one as an overflow.
  if (convert_number(number_text).ok) return ExactDecimal{};
  return std::nullopt;
}

}  // namespace grainmap::table
