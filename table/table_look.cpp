/*
 * Judges from a file's first bytes whether it is laid out as a spreadsheet's table, and says why
 * in words. look_at_file() works in a fixed order: cut the bytes to the limit, decode them, drop a
 * last line the cut broke, split the first rows with one delimiter, then test those rows for a
 * header, delimiters and decimal commas. The same text then goes through open_table(), which tells
 * whether its columns can be found. A text that can't be decoded, or has no rows, ends the work
 * early and leaves the later fields at their defaults.
 */
#include "table/table_look.h"

#include <algorithm>

#include "table/cell_number.h"
#include "table/dialect.h"
#include "table/row_scanner.h"
#include "table/table_layout.h"

namespace grainmap::table {
namespace {

// The rows of values looked at after the first row.
constexpr std::size_t kLookedAtRows = 20;

// The bytes looked at: at most kLookedAtBytes, whole UTF-16 units.
std::string_view looked_at(std::string_view bytes) {
  if (bytes.size() <= kLookedAtBytes) return bytes;
  std::string_view cut = bytes.substr(0, kLookedAtBytes);
  if (text_form(bytes).is_utf16()) {
    // Whole units, and no high surrogate without the low one that was cut off.
    const bool little = text_form(bytes).encoding == Encoding::Utf16LittleEndian;
    // The high byte comes last in a little-endian unit and first in a big-endian one. The limit is
    // even, so the cut falls between units: a big-endian cut that ends in D8 3D loses those two
    // bytes.
    const auto high_byte = static_cast<unsigned char>(cut[cut.size() - (little ? 1 : 2)]);
    if (high_byte >= 0xD8 && high_byte <= 0xDB) cut.remove_suffix(2);
  }
  return cut;
}

// The text without a last line the limit cut.
std::string_view whole_lines(std::string_view text, bool was_cut) {
  if (!was_cut) return text;
  const std::size_t last_end = text.find_last_of("\r\n");
  // Without a line end, the only line is itself cut, and nothing is left to judge.
  return last_end == std::string_view::npos ? std::string_view{} : text.substr(0, last_end + 1);
}

struct RowCells {
  std::vector<std::string> cells;  // trimmed
  std::uint64_t line = 0;
};

// Both marks count, as the table's decimal mark isn't known yet: "45.7" and "45,7" are both
// numbers.
bool is_number_cell(std::string_view cell) {
  return is_number_text(cell, '.') || is_number_text(cell, ',');
}

// The first rows that are not blank, cut with the first one's delimiter.
struct FirstRows {
  char delimiter = kNoDelimiter;
  std::vector<RowCells> rows;
};

FirstRows first_rows(std::string_view text) {
  FirstRows first;
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return first;
  // Going back to the line's start keeps the blanks before its first text: a leading tab marks an
  // empty first cell, and stays in what the delimiter is judged by.
  const std::size_t line_start = text.find_last_of("\r\n", start) + 1;  // npos + 1 is 0
  const std::size_t line_end = text.find_first_of("\r\n", line_start);
  first.delimiter =
      delimiter_of_header(text.substr(line_start, line_end - line_start)).value_or(kNoDelimiter);
  RowScanner scanner(text, first.delimiter);
  CellText cell_text;
  while (const RawRow* raw = scanner.next()) {
    RowCells row{{}, raw->first_line};
    for (const CellSpan& cell : raw->cells) {
      row.cells.emplace_back(trimmed_cell(cell_text.of(text, cell)));
    }
    const bool blank = std::all_of(row.cells.begin(), row.cells.end(),
                                   [](const std::string& cell) { return cell.empty(); });
    if (blank) continue;
    first.rows.push_back(std::move(row));
    // The first row comes on top of the limit, so up to 21 rows are kept.
    if (first.rows.size() > kLookedAtRows) break;
  }
  return first;
}

bool holds_number(const RowCells& row) {
  return std::any_of(row.cells.begin(), row.cells.end(),
                     [](const std::string& cell) { return is_number_cell(cell); });
}

bool has_decimal_commas(const std::vector<RowCells>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const RowCells& row) {
    return std::any_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) {
      return mark_of_cell(cell) == DecimalMark::Comma;
    });
  });
}

std::string joined(const std::vector<std::string>& reasons) {
  std::string words;
  for (std::size_t i = 0; i < reasons.size(); ++i) {
    if (i != 0) words += i + 1 == reasons.size() ? " and " : ", ";
    words += reasons[i];
  }
  return words;
}

}  // namespace

TableLook look_at_file(std::string_view first_bytes) {
  TableLook look;
  const std::string_view bytes = looked_at(first_bytes);
  look.form = text_form(bytes);
  const TableText table_text = TableText::of(bytes);
  if (!table_text.ok()) return look;
  const std::string_view text = whole_lines(table_text.text(), bytes.size() < first_bytes.size());
  const FirstRows first = first_rows(text);
  const bool utf16 = look.form.is_utf16();
  if (first.rows.empty()) {
    look.looks_like_table = utf16;
    if (utf16) look.reasons.emplace_back("a UTF-16 file");
    look.description = joined(look.reasons);
    return look;
  }
  const RowCells& head = first.rows.front();
  // A number in a later row is needed, so a lone line of words is no header.
  // "Amostra;Areia;Argila" over "A1;45,7;34,0" passes, and is described as a header row, ";"
  // between values and decimal commas.
  const bool header = head.cells.size() >= 2 && !holds_number(head) &&
                      std::any_of(first.rows.begin() + 1, first.rows.end(), holds_number);
  const std::vector<RowCells> values(first.rows.begin() + (header ? 1 : 0), first.rows.end());
  const bool between_cells = std::any_of(values.begin(), values.end(),
                                         [](const RowCells& row) { return row.cells.size() >= 2; });
  const bool semicolons = first.delimiter == ';' && between_cells;
  // With ',' as the delimiter an unquoted comma splits cells, so only ';' and tab tables are asked
  // for decimal commas.
  const bool commas =
      (first.delimiter == ';' || first.delimiter == kTab) && has_decimal_commas(values);
  look.looks_like_table = utf16 || header || semicolons || (first.delimiter == kTab && commas);
  if (utf16) look.reasons.emplace_back("a UTF-16 file");
  if (header) look.reasons.emplace_back("a header row");
  if (look.looks_like_table && between_cells && first.delimiter != kNoDelimiter) {
    look.reasons.push_back(std::string(describe_delimiter(first.delimiter)) + " between values");
  }
  if (commas) look.reasons.emplace_back("decimal commas");
  look.description = joined(look.reasons);
  look.first_line = head.line;
  // The text is already decoded here, so look.form keeps the form of the file's bytes, not the one
  // in opened.layout.
  const OpenedTable opened = open_table(TableText::of(text), TableOptions{});
  look.readable = opened.ok();
  if (opened.ok()) {
    look.columns = columns_taken(opened.layout);
  } else {
    look.unreadable_because = opened.message;
  }
  return look;
}

}  // namespace grainmap::table
