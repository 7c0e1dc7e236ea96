// A table's text cut into rows, and each row into cells, as spreadsheets write them.
//
// Contract:
//  1. A row ends at a line end outside a quoted cell: LF, CR LF, or a CR alone (the line end of
//     old Macintosh files). line_end is exactly those bytes, empty for a last row without one;
//     the row's text (begin to end) holds everything before them. Every row of the text is
//     given, blank ones too; a text that ends in a line end has no empty row after it.
//  2. Cells are cut at the delimiter outside quoted cells; a row has at least one cell (an
//     empty row one empty cell). A cell whose first character that is not a blank is a
//     quotation mark is quoted: it runs to the next single quotation mark (a doubled one stands
//     for one mark and does not end it), over delimiters and line ends, and then on to the
//     next delimiter or line end. A quotation mark that no other closes before the end of the
//     text opens nothing: that cell is read as if it were not quoted.
//  3. first_line is the number of the row's first line, from 1; a row whose quoted cells hold
//     line ends spans more than one line, and the next row's number counts them.
//  4. delimiter kNoDelimiter cuts no cells: each row is one cell.
//  5. CellText::of gives a cell's text as the spreadsheet meant it: a quoted cell without its
//     marks, each doubled mark made one, with what follows its closing mark; an unquoted cell
//     as it stands. Blanks are not removed. The view stays valid until the next call.
//  6. Linear in the length of the text, whatever it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace grainmap::table {

inline constexpr char kNoDelimiter = '\n';

struct CellSpan {
  std::size_t begin = 0;  // the cell's bytes in the text, quotation marks included
  std::size_t end = 0;
  bool quoted = false;
};

struct RawRow {
  std::size_t begin = 0;  // the row's text, without its line end
  std::size_t end = 0;
  std::string_view line_end;
  std::uint64_t first_line = 0;
  std::vector<CellSpan> cells;
};

class RowScanner {
 public:
  RowScanner(std::string_view text, char delimiter, std::size_t from = 0,
             std::uint64_t first_line = 1)
      : text_(text), delimiter_(delimiter), at_(from), line_(first_line) {}

  // The next row, or nullptr after the last; the row stays valid until the next call.
  const RawRow* next();

  // Where the next row starts, and its line number.
  std::size_t position() const { return at_; }
  std::uint64_t line() const { return line_; }

 private:
  std::size_t quoted_cell_end(std::size_t quote);
  std::size_t plain_cell_end(std::size_t from) const;

  std::string_view text_;
  char delimiter_;
  std::size_t at_;
  std::uint64_t line_;
  RawRow row_;
};

class CellText {
 public:
  std::string_view of(std::string_view text, const CellSpan& cell);

 private:
  std::string unquoted_;
};

}  // namespace grainmap::table
