/*
 * Reads a spreadsheet table into a TableSheet for display, and separately passes on the bytes of
 * the classified table or its report. read_table_sheet opens the text, takes the column names from
 * the layout, then hands each row to TableKeeper, which stores texts, findings, counts and tally
 * together. The findings that close the reading are fetched after the last row. write_table_bytes
 * starts again from the raw bytes and uses no sheet, so it needs the same options to match what is
 * shown.
 */
#include "web/table_sheet.h"

#include <algorithm>
#include <bit>

#include "plot/svg_plot.h"
#include "table/classified_table.h"
#include "table/table_rows.h"
#include "table/text_form.h"

namespace grainmap::web {
namespace {

constexpr std::size_t kProgressStep = std::size_t{1} << 20;

// What TableRows gives, kept in the sheet in the page's texts.
class TableKeeper {
 public:
  TableKeeper(TableSheet& sheet, bool utf8) : sheet_(sheet), utf8_(utf8) {}

  std::string shown(std::string_view text) const {
    return utf8_ ? std::string(text) : table::utf8_of_latin1(text);
  }

  void append_shown(std::string& to, std::string_view text) const {
    if (utf8_) {
      to += text;
    } else {
      to += table::utf8_of_latin1(text);
    }
  }

  // Only a row of samples is a row of the sheet: a finding about another row (the header's)
  // belongs to none.
  void keep_row(const table::TableRow& row) {
    const bool sample = row.kind == table::RowKind::Sample;
    // Taken before the row's findings are added, so that findings_begin and findings_end enclose
    // just this row's. Once the list is full, the range comes out shortened or empty.
    const auto findings_begin = static_cast<std::uint32_t>(sheet_.findings.size());
    // The index the row will have once it is pushed at the end of this method; nothing may be
    // added to rows in between.
    const std::uint32_t row_index =
        sample ? static_cast<std::uint32_t>(sheet_.rows.size()) : kNoRecord;
    for (const table::Finding& finding : row.findings) keep_finding(finding, row_index);
    if (!sample) return;
    TableSheetRow kept;
    kept.line = static_cast<std::uint32_t>(row.raw->first_line);
    append_shown(sheet_.ids, row.id);
    // All ids share one string and each row stores only where its own ends. Ids "A1", "" and "B22"
    // give the ends 2, 2 and 5, so an empty id is a range of length 0.
    kept.id_end = static_cast<std::uint32_t>(sheet_.ids.size());
    kept.findings_begin = findings_begin;
    kept.findings_end = static_cast<std::uint32_t>(sheet_.findings.size());
    // The classified flag tells a row of unknown texture, which has classes 0 and is classified,
    // from a row that could not be classified and also has classes 0.
    if (row.classified) {
      kept.sand = row.sand;
      kept.clay = row.clay;
      kept.classes = row.classes;
      kept.classified = true;
      count_classes(row.classes);
      sheet_.tally.add_classified(row.sand, row.clay, row.classes);
    } else {
      sheet_.tally.count_bad_record();
    }
    sheet_.rows.push_back(kept);
  }

  void keep_finding(const table::Finding& finding, std::uint32_t row) {
    // The totals are raised before the limit is tested, so they cover findings that are not
    // stored. Any severity other than Error counts as a warning.
    ++sheet_.findings_found;
    ++(finding.severity == table::Finding::Error ? sheet_.errors : sheet_.warnings);
    if (sheet_.findings.size() == kMostFindingsKept) return;
    sheet_.findings.push_back(
        {{finding.line, finding.column, finding.severity, shown(finding.message)}, row});
  }

 private:
  void count_classes(ClassRows classes) {
    ++sheet_.classified;
    if (classes == 0) ++sheet_.unknown;
    if (std::popcount(classes) > 1) ++sheet_.several;
    // A row with two bits set raises two entries here but classified and several only once, so the
    // entries of in_class can add up to more than classified.
    for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
      if ((classes & row_bit(row)) != 0) ++sheet_.in_class[row];
    }
  }

  TableSheet& sheet_;
  bool utf8_;
};

}  // namespace

bool read_as_table(const table::TableLook& look) {
  // Being UTF-16 accounts for one reason, so an unreadable UTF-16 file that looks like a table
  // needs at least two to be taken as one. For any other unreadable file a single reason is
  // enough.
  const std::size_t for_being_utf16 = look.form.is_utf16() ? 1 : 0;
  return look.looks_like_table && (look.readable || look.reasons.size() > for_being_utf16);
}

TableSheet read_table_sheet(std::string_view name, std::span<const char> bytes,
                            const table::TableOptions& options, Progress progress) {
  TableSheet sheet;
  sheet.name = name;
  if (bytes.size() > kLargestSampleFile) {
    sheet.too_large = true;
    return sheet;
  }
  const table::TableText text = table::TableText::of({bytes.data(), bytes.size()});
  sheet.opened = table::open_table(text, options);
  const table::TableLayout& layout = sheet.opened.layout;
  // The encoding is decided once for the whole text, so every id, name and message of a sheet is
  // converted in the same way.
  TableKeeper keeper(sheet, table::is_utf8(text.text()));
  // Layout columns count from 1. The names are gathered before the test for failure, so a sheet
  // that could not be opened still has them beside its message.
  for (std::size_t column = 1; column <= layout.width; ++column) {
    sheet.column_names.push_back(keeper.shown(layout.column_words(column)));
  }
  if (!sheet.opened.ok()) {
    sheet.opened.message = keeper.shown(sheet.opened.message);
    return sheet;
  }
  sheet.columns = keeper.shown(table::columns_taken(layout));
  const std::size_t total = text.text().size();
  table::TableRows rows(text.text(), layout);
  std::size_t reported = 0;
  while (const table::TableRow* row = rows.next()) {
    keeper.keep_row(*row);
    // Steps are measured from the last report, not from fixed multiples: after a report at
    // 1,048,600 the next comes no earlier than 2,097,176. Offsets and total both refer to the
    // table's text, whose length can differ from that of the file's bytes.
    if (row->raw->end - reported >= kProgressStep) {
      reported = row->raw->end;
      progress(reported, total);
    }
  }
  for (const table::Finding& finding : rows.closing_findings()) {
    keeper.keep_finding(finding, kNoRecord);
  }
  progress(total, total);
  return sheet;
}

bool write_table_bytes(std::span<const char> bytes, const table::TableOptions& options,
                       TableBytes what, FunctionRef<void(std::string_view)> piece) {
  // Table bytes are dropped when the report is wanted; in the other case the last flag passed
  // below is false, which asks for no report. Either way piece receives one kind of output.
  const auto table_piece = [&](std::string_view bytes_of) {
    if (what == TableBytes::Table) piece(bytes_of);
  };
  const auto ignored = [](const table::Finding&) {};
  const table::TableSummary summary =
      table::write_classified_table({bytes.data(), bytes.size()}, options,
                                    {table_piece, piece, ignored, what == TableBytes::Report});
  return summary.opened.ok();
}

std::string_view TableSheet::id(std::size_t row) const {
  // The row before supplies the start, so row must be a valid index and the rows must stay in the
  // order they were kept. The view points into ids and lasts only while that string is unchanged.
  const std::uint32_t begin = row == 0 ? 0 : rows[row - 1].id_end;
  return std::string_view(ids).substr(begin, rows[row].id_end - begin);
}

std::span<const TableSheetRow> TableSheet::rows_from(std::size_t first, std::size_t count) const {
  first = std::min(first, rows.size());
  return std::span(rows).subspan(first, std::min(count, rows.size() - first));
}

std::size_t TableSheet::row_at_line(std::uint64_t line) const {
  const auto found = std::lower_bound(
      rows.begin(), rows.end(), line,
      [](const TableSheetRow& row, std::uint64_t wanted) { return row.line < wanted; });
  return static_cast<std::size_t>(found - rows.begin());
}

std::string TableSheet::plot() const { return plot::render_plot(tally, name); }

}  // namespace grainmap::web
