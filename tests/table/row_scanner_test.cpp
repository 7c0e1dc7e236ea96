// Rows and cells as spreadsheets write them: line ends of every kind, quoted cells over
// delimiters and lines, doubled quotation marks, a mark that closes nothing.
#include "table/row_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grainmap::table {
namespace {

struct ScannedRow {
  std::uint64_t line;
  std::string text;
  std::string line_end;
  std::vector<std::string> cells;  // as the spreadsheet meant them

  friend bool operator==(const ScannedRow&, const ScannedRow&) = default;
};

void PrintTo(const ScannedRow& row, std::ostream* out) {
  *out << row.line << ": [" << row.text << "] end " << row.line_end.size() << " cells";
  for (const std::string& cell : row.cells) *out << " |" << cell << "|";
}

std::vector<ScannedRow> scanned(std::string_view text, char delimiter = ';') {
  std::vector<ScannedRow> rows;
  RowScanner scanner(text, delimiter);
  CellText cell_text;
  while (const RawRow* row = scanner.next()) {
    ScannedRow scanned_row{row->first_line,
                           std::string(text.substr(row->begin, row->end - row->begin)),
                           std::string(row->line_end),
                           {}};
    for (const CellSpan& cell : row->cells)
      scanned_row.cells.emplace_back(cell_text.of(text, cell));
    rows.push_back(scanned_row);
  }
  return rows;
}

TEST(RowScanner, EveryLineEndEndsARowAndIsKept) {
  EXPECT_EQ(scanned("a;b\r\nc\nd\re;f"), (std::vector<ScannedRow>{{1, "a;b", "\r\n", {"a", "b"}},
                                                                  {2, "c", "\n", {"c"}},
                                                                  {3, "d", "\r", {"d"}},
                                                                  {4, "e;f", "", {"e", "f"}}}));
  // Blank rows are rows; a last line end opens no row after it.
  EXPECT_EQ(scanned("\n;\n"),
            (std::vector<ScannedRow>{{1, "", "\n", {""}}, {2, ";", "\n", {"", ""}}}));
  EXPECT_TRUE(scanned("").empty());
  // CR CR LF: the first CR ends a row of its own.
  EXPECT_EQ(
      scanned("a\r\r\nb"),
      (std::vector<ScannedRow>{{1, "a", "\r", {"a"}}, {2, "", "\r\n", {""}}, {3, "b", "", {"b"}}}));
}

TEST(RowScanner, QuotedCellsHoldDelimitersLineEndsAndDoubledMarks) {
  const std::string text =
      "\"Areia (%)\";\"a;b\";\"say \"\"hi\"\"\"\r\n"
      "\"two\nlines\";x\r\n"
      " \"lead\" ;\"tail\"ed;\"\"\n"
      "next\n";
  EXPECT_EQ(scanned(text), (std::vector<ScannedRow>{
                               {1,
                                "\"Areia (%)\";\"a;b\";\"say \"\"hi\"\"\"",
                                "\r\n",
                                {"Areia (%)", "a;b", "say \"hi\""}},
                               {2, "\"two\nlines\";x", "\r\n", {"two\nlines", "x"}},
                               {4, " \"lead\" ;\"tail\"ed;\"\"", "\n", {"lead ", "tailed", ""}},
                               {5, "next", "\n", {"next"}}}));
}

TEST(RowScanner, AMarkThatClosesNothingOpensNothing) {
  // Without its closing mark the cell is read as it stands, and the rows after it are rows.
  EXPECT_EQ(scanned("P1;\"45,7;34\nP2;1;2\n"),
            (std::vector<ScannedRow>{{1, "P1;\"45,7;34", "\n", {"P1", "\"45,7", "34"}},
                                     {2, "P2;1;2", "\n", {"P2", "1", "2"}}}));
  // A mark inside a cell quotes nothing.
  EXPECT_EQ(scanned("5\" pipe;\"x\"\n"),
            (std::vector<ScannedRow>{{1, "5\" pipe;\"x\"", "\n", {"5\" pipe", "x"}}}));
}

TEST(RowScanner, TabsCommasOrNoDelimiter) {
  EXPECT_EQ(scanned("a\tb,c\n", '\t'),
            (std::vector<ScannedRow>{{1, "a\tb,c", "\n", {"a", "b,c"}}}));
  EXPECT_EQ(scanned("a\tb,c\n", ','),
            (std::vector<ScannedRow>{{1, "a\tb,c", "\n", {"a\tb", "c"}}}));
  EXPECT_EQ(scanned("a;b\n", kNoDelimiter), (std::vector<ScannedRow>{{1, "a;b", "\n", {"a;b"}}}));
}

}  // namespace
}  // namespace grainmap::table
