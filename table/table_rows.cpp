/*
 * Walks a table whose layout is known and turns each sample row into sand, clay and optional silt
 * in percent, its texture classes and its findings. next() is called until it returns null; each
 * call that gives a row overwrites the one row_ it points to, so a caller must take what it needs
 * before the next call. A sample's cells are read first, then converted to floats, classified, and
 * checked for their sum. Floats and short decimals settle the common cases, and exact decimals the
 * rest. The sum check also gathers flags over all classified rows, so closing_findings() is
 * complete only after the last row.
 */
#include "table/table_rows.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/ieee_arithmetic.h"
#include "table/short_decimal.h"
#include "texture/classify_texture.h"

namespace grainmap::table {
namespace {

// For constants known to be numbers: the result is dereferenced without a test.
ExactDecimal decimal_of(std::string_view text) { return *exact_decimal(text); }

struct SumBounds {
  ExactDecimal low;
  ExactDecimal high;
};

// a - b > 0, exactly.
bool exceeds(const ExactDecimal& a, const ExactDecimal& b) {
  // Comparison is by the sign of a + b * -1. Zero is ruled out as well, so 101 does not exceed
  // 101.
  const ExactDecimal difference = sum(a, product(b, exact_decimal(std::int64_t{-1})));
  return !difference.is_zero() && !difference.negative;
}

bool within(const ExactDecimal& value, const SumBounds& bounds) {
  return !exceeds(bounds.low, value) && !exceeds(value, bounds.high);
}

// The decimal text of an exact value, for a message: "1000", "99.5", "-0.25".
std::string decimal_words(const ExactDecimal& value) {
  if (value.is_zero()) return "0";
  std::string digits;
  for (const std::uint8_t digit : value.digits) digits += static_cast<char>('0' + digit);
  const auto count = static_cast<std::int64_t>(digits.size());
  // Digits 995 with power -1 give point 2 and "99.5"; digits 5 with power -2 give point -1 and
  // "0.05"; digit 1 with power 3 gives point 4 and "1000".
  const std::int64_t point = count + value.power_of_ten;  // digits before the point
  std::string words = value.negative ? "-" : "";
  constexpr std::int64_t kLongestPlain = 30;
  // A far exponent would fill the message with zeros, so it is written in short form: digits 12
  // with power 40 have point 42 and become "1.2e41".
  if (point > kLongestPlain || point < -kLongestPlain) {
    words += digits.substr(0, 1);
    if (count > 1) words.append(".").append(digits, 1);
    return words + "e" + std::to_string(point - 1);
  }
  if (point <= 0) return words + "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  if (point >= count)
    return words + digits + std::string(static_cast<std::size_t>(point - count), '0');
  const auto whole = static_cast<std::size_t>(point);
  return words + digits.substr(0, whole) + "." + digits.substr(whole);
}

std::string_view consequence(bool required) {
  return required ? ": the row gets no class"
                  : ": silt not read (the class is decided from sand and clay)";
}

// A sum of float values is within this of the exact sum of their texts' values: each float
// lies within 2^-24 of its value, relatively, and the double sum adds less than 2^-50 more.
double sum_margin(double a, double b, double c) {
  // The factor 2^-22 is four times a float's relative error, which leaves room for the double sum;
  // 2^-126 covers values too small for a relative bound. For values adding up to 100 the margin is
  // about 0.00002.
  return (std::fabs(a) + std::fabs(b) + std::fabs(c)) * 0x1p-22 + 0x1p-126;
}

}  // namespace

// The scanner starts at the header row, or at the first data row without one, and counts lines
// from there. units_power_ is the power of ten that brings a value to percent: -1 for g/kg, as 1
// g/kg is 0.1 percent, and 2 for fractions, as 1 is 100 percent.
TableRows::TableRows(std::string_view text, const TableLayout& layout)
    : text_(text),
      layout_(layout),
      scanner_(text, layout.delimiter, layout.header_begin,
               layout.has_header ? layout.header_line : layout.data_line),
      sand_{{}, CellNumbers(layout.decimal), {}, {}},
      coarse_sand_{{}, CellNumbers(layout.decimal), {}, {}},
      fine_sand_{{}, CellNumbers(layout.decimal), {}, {}},
      silt_{{}, CellNumbers(layout.decimal), {}, {}},
      clay_{{}, CellNumbers(layout.decimal), {}, {}},
      units_power_(
          static_cast<int>(in_percent(exact_decimal(std::int64_t{1}), layout.units).power_of_ten)) {
  // All text before the header is one row without cells, which next() hands out once, before it
  // moves the scanner.
  before_header_.begin = 0;
  before_header_.end = layout.header_begin;
  before_header_.first_line = 1;
}

// Starting from an empty row keeps the last sample's id, values and classes out of this one. It
// must run before any add(), which takes the line number from row_.raw.
const TableRow* TableRows::given(RowKind kind, const RawRow* raw) {
  row_ = TableRow{};
  row_.kind = kind;
  row_.raw = raw;
  return &row_;
}

// Uses blank_check_, a cell of its own, so that has_shifted_cells(), which shares it, leaves the
// id already read alone. A row without cells counts as blank.
bool TableRows::is_blank(const RawRow& raw) {
  return std::all_of(raw.cells.begin(), raw.cells.end(), [this](const CellSpan& cell) {
    return trimmed_cell(blank_check_.of(text_, cell)).empty();
  });
}

const TableRow* TableRows::next() {
  const IeeeArithmetic arithmetic;
  if (!before_header_given_) {
    before_header_given_ = true;
    if (layout_.header_begin != 0) return given(RowKind::BeforeHeader, &before_header_);
  }
  // The position must be asked before scanner_.next() moves past the row.
  const bool header_next = layout_.has_header && scanner_.position() == layout_.header_begin;
  const RawRow* raw = scanner_.next();
  if (raw == nullptr) return nullptr;
  if (header_next) {
    given(RowKind::Header, raw);
    findings_.clear();
    check_header_units();
    row_.findings = findings_;
    return &row_;
  }
  if (is_blank(*raw)) return given(RowKind::Blank, raw);
  given(RowKind::Sample, raw);
  findings_.clear();
  read_sample(*raw);
  // Cells are read in the order of their roles, which need not be that of the columns. Sorting
  // puts findings in column order; being stable, it keeps the order of those on one column.
  std::stable_sort(findings_.begin(), findings_.end(),
                   [](const Finding& a, const Finding& b) { return a.column < b.column; });
  row_.findings = findings_;
  return &row_;
}

// A value column whose name says other units than those the values are read in: one warning
// for the table, at its first such column.
void TableRows::check_header_units() {
  for (const std::size_t column :
       {layout_.sand, layout_.coarse_sand, layout_.fine_sand, layout_.silt, layout_.clay}) {
    if (column == kNoColumn || column > layout_.names.size()) continue;
    const std::optional<Units> named = units_of_name(layout_.names[column - 1]);
    if (!named || *named == layout_.units) continue;
    add(column, Finding::Warning,
        layout_.column_words(column) + " names " + std::string(units_words(*named)) +
            ", the values are read in " + std::string(units_words(layout_.units)) +
            ": give --units " + std::string(units_words(*named)));
    return;
  }
}

void TableRows::add(std::size_t column, Finding::Severity severity, std::string message) {
  findings_.push_back({row_.raw->first_line, column, severity, std::move(message)});
}

// Extra cells are harmless when blank, as from trailing delimiters. Otherwise the whole row is
// refused, since its values may sit in the wrong columns: with a width of 3, "A1,45,7,34,0" has 5
// cells and would be read as sand 45 and clay 7. Rows that are too short are left to read_cell().
bool TableRows::has_shifted_cells(const RawRow& raw) {
  if (raw.cells.size() <= layout_.width) return false;
  const std::span<const CellSpan> beyond = std::span(raw.cells).subspan(layout_.width);
  const bool blank = std::all_of(beyond.begin(), beyond.end(), [this](const CellSpan& cell) {
    return trimmed_cell(blank_check_.of(text_, cell)).empty();
  });
  if (blank) return false;
  std::string message = "the row has " + std::to_string(raw.cells.size()) + " cells, the " +
                        (layout_.has_header ? "header " : "first row ") +
                        std::to_string(layout_.width) + ": the row gets no class";
  if (layout_.delimiter == ',') message += " (do decimal commas split its numbers?)";
  add(kWholeRow, Finding::Error, std::move(message));
  return true;
}

bool TableRows::read_cell(const RawRow& raw, std::size_t column, ValueCell& value, bool required) {
  if (column <= raw.cells.size()) {
    value.shown = trimmed_cell(value.cell.of(text_, raw.cells[column - 1]));
    value.read = value.numbers.read(value.shown);
    if (value.read.problem == CellProblem::None) return true;
  } else {
    // value.shown still holds an earlier row's text here, which is why add_cell_finding() tests
    // for a missing cell before it shows any.
    value.read = {CellProblem::Empty, {}};
  }
  add_cell_finding(raw, column, value, required);
  return false;
}

void TableRows::add_cell_finding(const RawRow& raw, std::size_t column, const ValueCell& value,
                                 bool required) {
  const Finding::Severity severity = required ? Finding::Error : Finding::Warning;
  const std::string where = layout_.column_words(column);
  const std::string_view then = consequence(required);
  if (column > raw.cells.size()) {
    add(column, severity,
        where + " is missing (the row has " + std::to_string(raw.cells.size()) + " cells)" +
            std::string(then));
    return;
  }
  const std::string shown = shown_text(value.shown);
  switch (value.read.problem) {
    case CellProblem::None: break;
    case CellProblem::Empty: add(column, severity, where + " is empty" + std::string(then)); break;
    case CellProblem::NotANumber:
      add(column, severity, where + ": " + shown + " is not a number" + std::string(then));
      break;
    // The cell has the mark the table does not use: "45.7" in a table of decimal commas is said to
    // have a decimal point.
    case CellProblem::OtherMark: {
      const bool commas = layout_.decimal == DecimalMark::Comma;
      add(column, severity,
          where + ": " + shown + " has a decimal " + (commas ? "point" : "comma") +
              ", the table's numbers " + std::string(describe_decimal(layout_.decimal)) +
              std::string(then));
      break;
    }
    case CellProblem::OutOfRange:
      add(column, severity,
          where + ": " + shown + " is beyond the largest value grainmap stores" +
              std::string(then));
      break;
  }
}

std::optional<ExactDecimal> TableRows::exact_in_percent(const ValueCell& value) const {
  std::optional<ExactDecimal> exact = exact_value(value.read.text);
  if (!exact) return std::nullopt;
  return in_percent(std::move(*exact), layout_.units);
}

// The sum of the cells' numbers in percent, when they are short decimals (short_decimal.h):
// the value of most rows, worked out without the exact decimals' digit vectors.
std::optional<float> TableRows::short_value(std::initializer_list<const ValueCell*> cells) const {
  // An empty result from any step means only that the short way does not apply, not that the value
  // is out of range; callers then work it out exactly.
  ShortDecimal total;
  for (const ValueCell* cell : cells) {
    const std::optional<ShortDecimal> read = short_decimal(cell->read.text);
    if (!read) return std::nullopt;
    // Scaling moves the power of ten, so nothing is rounded before the total is stored: 457 g/kg
    // becomes 45.7.
    const std::optional<ShortDecimal> scaled = short_scaled(*read, units_power_);
    if (!scaled) return std::nullopt;
    const std::optional<ShortDecimal> added = short_sum(total, *scaled);
    if (!added) return std::nullopt;
    total = *added;
  }
  return short_stored(total);
}

// A value read from a cell whose text is a number: the float grainmap stores, in percent.
std::optional<float> TableRows::value_of(const ValueCell& value) const {
  if (layout_.units == Units::Percent) {
    const StoredValue stored = stored_value(value.read.text);
    if (stored.problem == CellProblem::None) return stored.value;
    return std::nullopt;
  }
  if (const std::optional<float> quick = short_value({&value})) return quick;
  const std::optional<ExactDecimal> exact = exact_in_percent(value);
  if (!exact) return std::nullopt;
  const Conversion stored = stored_float(*exact);
  if (!stored.ok) return std::nullopt;
  return stored.value;
}

// Coarse and fine sand are added as decimals and stored once. Adding their two floats would round
// each part first and could give another float than the sum's own.
std::optional<float> TableRows::sand_value() const {
  if (!layout_.sand_is_sum()) return value_of(sand_);
  if (const std::optional<float> quick = short_value({&coarse_sand_, &fine_sand_})) return quick;
  const std::optional<ExactDecimal> coarse = exact_in_percent(coarse_sand_);
  const std::optional<ExactDecimal> fine = exact_in_percent(fine_sand_);
  if (!coarse || !fine) return std::nullopt;
  const Conversion stored = stored_float(sum(*coarse, *fine));
  if (!stored.ok) return std::nullopt;
  return stored.value;
}

void TableRows::read_sample(const RawRow& raw) {
  if (layout_.id != kNoColumn && layout_.id <= raw.cells.size()) {
    row_.id = trimmed_cell(id_cell_.of(text_, raw.cells[layout_.id - 1]));
  }
  if (has_shifted_cells(raw)) return;
  bool ok = true;
  // read_cell() stands before "&& ok" so that it runs even after a failure: one pass reports every
  // bad cell of the row.
  if (layout_.sand_is_sum()) {
    ok = read_cell(raw, layout_.coarse_sand, coarse_sand_, true) && ok;
    ok = read_cell(raw, layout_.fine_sand, fine_sand_, true) && ok;
  } else {
    ok = read_cell(raw, layout_.sand, sand_, true) && ok;
  }
  // Silt stays out of ok, because a row without it still gets its class.
  const bool silt_read = layout_.silt != kNoColumn && read_cell(raw, layout_.silt, silt_, false);
  ok = read_cell(raw, layout_.clay, clay_, true) && ok;
  if (!ok) return;
  const std::optional<float> sand = sand_value();
  const std::optional<float> clay = value_of(clay_);
  const std::optional<float> silt = silt_read ? value_of(silt_) : std::nullopt;
  // A cell can fit as written and overflow once in percent: 1e37 as a fraction is 1e39, above the
  // largest float. Its problem is still None then and must be set, or add_cell_finding() would say
  // nothing.
  const auto beyond = [&](std::size_t column, ValueCell& value) {
    value.read.problem = CellProblem::OutOfRange;
    add_cell_finding(raw, column, value, true);
  };
  // Each part may fit while the sum does not, as with 2e38 and 2e38, so the finding names both
  // columns.
  if (!sand && layout_.sand_is_sum()) {
    add(layout_.coarse_sand, Finding::Error,
        layout_.column_words(layout_.coarse_sand) + " and " +
            layout_.column_words(layout_.fine_sand) +
            ": their sum is beyond the largest value grainmap stores" +
            std::string(consequence(true)));
  } else if (!sand) {
    beyond(layout_.sand, sand_);
  }
  if (!clay) beyond(layout_.clay, clay_);
  if (silt_read && !silt) {
    silt_.read.problem = CellProblem::OutOfRange;
    add_cell_finding(raw, layout_.silt, silt_, false);
  }
  if (!sand || !clay) return;
  row_.classified = true;
  row_.sand = *sand;
  row_.clay = *clay;
  row_.has_silt = silt.has_value();
  row_.silt = silt.value_or(0.0f);
  row_.classes = class_memberships(row_.sand, row_.clay);
  check_sum();
}

// Expects row_ filled by read_sample() and the value cells still holding this row's text. The
// flags are updated before the early return, so rows with a good sum count for closing_findings()
// too.
void TableRows::check_sum() {
  some_classified_ = true;
  const auto sand = static_cast<double>(row_.sand);
  const auto clay = static_cast<double>(row_.clay);
  // A row whose silt cell was not read is held to sand + clay alone.
  const bool with_silt = row_.has_silt;
  some_value_not_zero_ = some_value_not_zero_ || sand != 0.0 || clay != 0.0;
  every_sum_at_most_one_ = every_sum_at_most_one_ && sand + clay <= 1.0 + 1e-6;
  // Most rows are decided on their floats, far from the bounds; only one near a bound, or one
  // to be reported, is worked out exactly.
  const double silt = with_silt ? static_cast<double>(row_.silt) : 0.0;
  const double total = sand + clay + silt;
  const double margin = sum_margin(sand, clay, silt);
  // Without silt only the upper bound applies, as the rest may be silt: 45.7 and 34.0 add up to
  // 79.7 and pass.
  if (total + margin < 101.0 && (!with_silt || total - margin > 99.0)) return;
  static const ExactDecimal kAboveHundred = decimal_of("101");
  static const ExactDecimal kBelowHundred = decimal_of("99");
  ExactDecimal exact = layout_.sand_is_sum()
                           ? sum(*exact_in_percent(coarse_sand_), *exact_in_percent(fine_sand_))
                           : *exact_in_percent(sand_);
  exact = sum(exact, *exact_in_percent(clay_));
  if (with_silt) exact = sum(exact, *exact_in_percent(silt_));
  // Both bounds are allowed values: 50.5 and 50.5 make exactly 101 and get no warning.
  if (!exceeds(exact, kAboveHundred) && !(with_silt && exceeds(kBelowHundred, exact))) return;
  std::string message = with_silt
                            ? "sand, silt and clay add up to " + decimal_words(exact) + ", not 100"
                            : "sand and clay add up to " + decimal_words(exact) + ", more than 100";
  if (layout_.units == Units::Percent) {
    static const SumBounds kGramsPerKilogram{decimal_of("990"), decimal_of("1010")};
    static const SumBounds kFractions{decimal_of("0.99"), decimal_of("1.01")};
    // With silt, g/kg values should add up to about 1000, as 457 + 203 + 340 do. Without it the
    // sum can be far lower, as 457 + 340 = 797, so anything from 101 to 1010 raises the question.
    const SumBounds grams =
        with_silt ? kGramsPerKilogram : SumBounds{kAboveHundred, kGramsPerKilogram.high};
    if (within(exact, grams)) {
      message += ": values in g/kg? (--units g/kg)";
    } else if (with_silt && within(exact, kFractions)) {
      message += ": values as fractions? (--units fraction)";
    }
  }
  add(kWholeRow, Finding::Warning, std::move(message));
}

// Sand and clay of 1 percent or less can be true of a single silty row, so the question is asked
// only when every classified row is like that and some value is not zero. With a silt column,
// check_sum() asks it row by row instead.
std::vector<Finding> TableRows::closing_findings() const {
  std::vector<Finding> findings;
  if (layout_.silt == kNoColumn && layout_.units == Units::Percent && some_classified_ &&
      some_value_not_zero_ && every_sum_at_most_one_) {
    findings.push_back({layout_.has_header ? layout_.header_line : layout_.data_line, kWholeRow,
                        Finding::Warning,
                        "every row's sand and clay add up to 1 or less: values as fractions? "
                        "(--units fraction)"});
  }
  return findings;
}

}  // namespace grainmap::table
