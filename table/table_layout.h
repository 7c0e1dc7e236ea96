// How a table is laid out: its dialect, its header row, and which of its columns hold the
// sample id, sand (or coarse and fine sand), silt and clay.
//
// Contract of open_table(text, options):
//  1. The header row is the first of the first kHeaderSearchRows rows that are not blank
//     whose names give a sand and a clay column (rows of a title before it are kept as they
//     are); when none does, the first row that is not blank, for the failure's message. When
//     that row holds numbers instead of names, the table has no header row, and its columns
//     are named by number: by default, with exactly two columns of numbers, the first is sand
//     and the second clay, as in a sample file.
//  2. The delimiter is options.delimiter, or the one of the header row (dialect.h); a row
//     with none of the delimiters is one column. The decimal mark is options.decimal, or the
//     one the first value cell with a point or a comma shows (cell_number.h: a ';' or TAB
//     table whose numbers hold commas has decimal commas), or the point when no cell shows
//     one.
//  3. Columns are found by their header names (column_names.h) or chosen by the options, each
//     ColumnChoice a header name (exactly as written, or else with case, accents, units and
//     blanks ignored) or a number from 1. Sand is one column, or coarse and fine sand added;
//     silt is optional; the sample id is a column named so, or else the first column that is
//     not a value column (none when every column is one).
//  4. Failures, each with a message that says what was looked for and lists the header's
//     columns by number and name: Unreadable (the text, see text_form.h), Empty (no row that
//     is not blank), NoDelimiter (the header row, or the first row, is one cell between none
//     of the delimiters, as a line of a sample file is), NoSand, NoClay, TwoCandidates (two columns
//     for one role, or sand both as one column and as coarse and fine sand), NoSuchColumn (an
//     option names a column that is not there), BadOptions (a column given two roles, coarse sand
//     without fine sand, sand and coarse sand both given, names where the table has no header row).
//  5. The layout holds offsets into `text`: it is for that text only.
//  6. A failure after the header search keeps what was found of the row its message is about
//     (the header row, or else the first row that is not blank): its delimiter, width and
//     place, and, when it is a row of names rather than of numbers, has_header, header_line
//     and names, so that a caller can offer the row's columns to choose from. Its roles are
//     those of no column, its decimal mark the point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/reader/exact_decimal.h"
#include "table/column_names.h"
#include "table/dialect.h"
#include "table/row_scanner.h"
#include "table/text_form.h"

namespace grainmap::table {

inline constexpr std::size_t kHeaderSearchRows = 10;
inline constexpr std::size_t kNoColumn = 0;  // columns are numbered from 1

// A column as an option gives it: by its header name, or by its number.
struct ColumnChoice {
  std::string name;
  std::size_t number = kNoColumn;

  bool given() const { return !name.empty() || number != kNoColumn; }
};

// A number of decimal digits (from 1, without a leading zero) is a column's number; any other
// text a column's name.
ColumnChoice column_choice(std::string_view text);

struct TableOptions {
  std::optional<char> delimiter;
  std::optional<DecimalMark> decimal;
  Units units = Units::Percent;
  ColumnChoice sand;
  ColumnChoice coarse_sand;
  ColumnChoice fine_sand;
  ColumnChoice silt;
  ColumnChoice clay;
  ColumnChoice id;
};

// The columns of each role, by number from 1; kNoColumn for none. Sand is one column, or
// coarse and fine sand added.
struct ColumnRoles {
  std::size_t sand = kNoColumn;
  std::size_t coarse_sand = kNoColumn;
  std::size_t fine_sand = kNoColumn;
  std::size_t silt = kNoColumn;
  std::size_t clay = kNoColumn;
  std::size_t id = kNoColumn;

  bool sand_is_sum() const { return coarse_sand != kNoColumn; }
};

struct TableLayout : ColumnRoles {
  TextForm form;
  char delimiter = kNoDelimiter;
  DecimalMark decimal = DecimalMark::Point;
  Units units = Units::Percent;
  bool has_header = false;
  std::uint64_t header_line = 0;  // 0 without a header row
  std::size_t header_begin = 0;   // where the header row starts (the first row of data without)
  std::size_t data_begin = 0;     // where the first row after the header starts
  std::uint64_t data_line = 1;
  bool header_quoted = false;      // every name of the header is quoted
  std::vector<std::string> names;  // the header's names, as the spreadsheet meant them
  std::size_t width = 0;           // the header's cells; without header, the first row's

  // "column 3 \"Areia (%)\"", or "column 3" without a header.
  std::string column_words(std::size_t column) const;
};

enum class LayoutFailure : std::uint8_t {
  None,
  Unreadable,
  Empty,
  NoDelimiter,
  NoSand,
  NoClay,
  TwoCandidates,
  NoSuchColumn,
  BadOptions,
};

struct OpenedTable {
  TableLayout layout;
  LayoutFailure failure = LayoutFailure::None;
  std::string message;  // the failure's, in plain words

  bool ok() const { return failure == LayoutFailure::None; }
};

OpenedTable open_table(const TableText& text, const TableOptions& options);

// The columns a layout takes, in plain words: "sample id in column 1 \"Amostra\", sand in
// column 2 \"Areia (%)\", clay in column 3 \"Argila (%)\""; coarse and fine sand as "sand
// added from column 2 \"Areia grossa\" and column 3 \"Areia fina\"".
std::string columns_taken(const TableLayout& layout);

}  // namespace grainmap::table
