// A spreadsheet table read for the web page with the table reader (table/): its rows of samples
// with their ids and classes, what the reader finds in it, the picture of its samples, and the
// bytes grainmap-table writes for it.
//
// Contract of read_as_table(look): whether the page reads a file as a table rather than as a
// sample file: when it looks like one (table_look.h) for more than being UTF-16, or when it is
// UTF-16 and the table reader finds its columns. A UTF-16 sample file is left to the page's
// word on UTF-16 text, as before.
//
// Contract of read_table_sheet(name, bytes, options, progress):
//  1. The bytes are read once, as grainmap-table reads them (TableText::of, open_table with
//     `options`, TableRows). When the table cannot be opened, `opened` holds the failure and
//     its message, its layout what was found of the row the message is about
//     (table_layout.h, 6), and the sheet no rows.
//  2. rows are the rows of samples (RowKind::Sample) in file order, one for each line of
//     grainmap.out: the row's first line, its id (the id cell's text, trimmed; empty without an
//     id column), sand and clay as grainmap stores them (0 for a row without a class), its
//     classes, and the range of `findings` about it.
//  3. findings are the reader's, in the order grainmap-table prints them (each row's, then
//     the closing ones), each with its row, or kNoRecord for one about no row of samples (the
//     header's, the closing ones). Only the first kMostFindingsKept are kept; findings_found,
//     errors and warnings count them all.
//  4. Every text for the page is UTF-8: where the table's text is not (Latin-1, Windows-1252),
//     its ids, findings, column names and columns words are read as Latin-1 (text_form.h).
//  5. columns is columns_taken's words; column_names[i] is column_words(i + 1) for each column
//     of the layout's width. classified counts the rows with a class (or a clean unknown
//     texture), unknown those in no class, several those on a boundary, in_class[row] the rows
//     each class holds (a row on a boundary in each); the tally is grainmap-plot's, each row
//     without a class a bad record.
//  6. A file of more than kLargestSampleFile bytes is not read: too_large is set and nothing
//     else. Within that limit every line number fits 32 bits.
//  7. progress(done, total) is called now and then, with done growing up to total, the length
//     of the table's text; it may not touch the sheet.
//
// Contract of write_table_bytes(bytes, options, what, piece): the bytes grainmap-table writes
// for the table read with the same options (classified_table.h), handed to `piece` in order:
// the table with its two columns added (TableBytes::Table), or, with --grainmap-out, the report
// (TableBytes::Report). False, and nothing handed over, when the table cannot be opened.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/function_ref.h"
#include "plot/sample_tally.h"
#include "table/finding.h"
#include "table/table_layout.h"
#include "table/table_look.h"
#include "texture/class_table.h"
#include "web/sample_sheet.h"

namespace grainmap::web {

struct TableSheetRow {
  float sand = 0.0f;
  float clay = 0.0f;
  std::uint32_t line = 0;
  std::uint32_t id_end = 0;  // its id is ids[the row before's id_end, id_end)
  std::uint32_t findings_begin = 0;
  std::uint32_t findings_end = 0;
  ClassRows classes = 0;
  bool classified = false;
};

struct TableSheetFinding {
  table::Finding finding;
  std::uint32_t row = kNoRecord;
};

struct TableSheet {
  std::string name;
  bool too_large = false;
  table::OpenedTable opened;
  std::string columns;
  std::vector<std::string> column_names;
  std::vector<TableSheetRow> rows;
  std::string ids;
  std::vector<TableSheetFinding> findings;
  std::uint64_t findings_found = 0;
  std::uint64_t errors = 0;
  std::uint64_t warnings = 0;
  std::uint64_t classified = 0;
  std::uint64_t unknown = 0;
  std::uint64_t several = 0;
  std::array<std::uint64_t, kTextureClasses.size()> in_class{};
  plot::SampleTally tally;

  std::string_view id(std::size_t row) const;
  std::span<const TableSheetRow> rows_from(std::size_t first, std::size_t count) const;

  // The first row that starts on `line` or after it; rows.size() when there is none.
  std::size_t row_at_line(std::uint64_t line) const;

  std::string plot() const;
};

bool read_as_table(const table::TableLook& look);

TableSheet read_table_sheet(std::string_view name, std::span<const char> bytes,
                            const table::TableOptions& options, Progress progress);

enum class TableBytes : std::uint8_t { Table, Report };

bool write_table_bytes(std::span<const char> bytes, const table::TableOptions& options,
                       TableBytes what, FunctionRef<void(std::string_view)> piece);

}  // namespace grainmap::web
