/*
 * Copies a table row by row to a sink, adding two cells of class names, and writes a report line
 * for each sample if asked. write_classified_table opens the table, passes on its byte-order mark,
 * then hands each row from TableRows to TableWriter. The writer gathers table and report bytes in
 * two separate buffers, sent on between rows, while findings go to their sink at once and are
 * counted in the summary. finish must follow the last row, or the bytes still buffered never reach
 * a sink. classified_table takes the same path with sinks that append to memory.
 */
#include "table/classified_table.h"

#include <array>
#include <memory>

#include "table/table_rows.h"
#include "texture/class_names.h"
#include "texture/report_line.h"
#include "texture/texture_label.h"

namespace grainmap::table {
namespace {

// The two added cells' texts for each set of classes, made when first needed.
class ClassCells {
 public:
  // The set of classes is itself the index, with one slot for each of the 2^n subsets of n
  // classes. An empty slot means not made yet; a made one begins with a delimiter, so the two
  // can't be confused.
  const std::string& of(ClassRows rows) {
    std::string& cells = cells_[rows];
    if (cells.empty()) {
      const auto quoted = [this](std::string_view text) {
        return quoted_ ? std::string(1, kQuote).append(text).append(1, kQuote) : std::string(text);
      };
      cells = delimiter_ +
              quoted(joined_class_names(rows, kPortugueseClassNames, kUnknownTextureName)) +
              delimiter_ +
              quoted(joined_class_names(rows, kEnglishClassNames, kEnglishUnknownTexture));
    }
    return cells;
  }

  ClassCells(char delimiter, bool quoted) : delimiter_(1, delimiter), quoted_(quoted) {}

 private:
  std::string delimiter_;
  bool quoted_;
  std::vector<std::string> cells_ =
      std::vector<std::string>(std::size_t{1} << kTextureClasses.size());
};

// Bytes gathered into pieces for a sink, in the table's form.
class Pieces {
 public:
  Pieces(FunctionRef<void(std::string_view)> sink, TextForm form) : sink_(sink), form_(form) {}

  std::string& buffer() { return buffer_; }

  // Tests the size only between rows, so a row is never split over two pieces, and the UTF-16
  // conversion in flush gets whole rows.
  void end_of_row() {
    if (buffer_.size() >= kPieceSize) flush();
  }

  void flush() {
    if (buffer_.empty()) return;
    if (form_.is_utf16()) {
      sink_(bytes_in_form(buffer_, form_));
    } else {
      sink_(buffer_);
    }
    buffer_.clear();
  }

 private:
  FunctionRef<void(std::string_view)> sink_;
  TextForm form_;
  std::string buffer_;
};

class TableWriter {
 public:
  // Keeps references to the layout and the sinks, so both must outlive the writer. The report gets
  // a default TextForm, whatever form the table came in.
  TableWriter(std::string_view text, const TableLayout& layout, const TableSinks& sinks)
      : text_(text),
        layout_(layout),
        sinks_(sinks),
        table_(sinks.table, layout.form),
        report_(sinks.report, TextForm{}),
        cells_(layout.delimiter, layout.header_quoted) {}

  // The line end is held apart from the row's own bytes, so the added cells can go between the
  // two.
  void write_row(const TableRow& row, TableSummary& summary) {
    std::string& out = table_.buffer();
    const RawRow& raw = *row.raw;
    out.append(text_.substr(raw.begin, raw.end - raw.begin));
    switch (row.kind) {
      case RowKind::BeforeHeader: break;
      case RowKind::Header: add_header_cells(out); break;
      case RowKind::Blank:
        // An empty line has equal begin and end; delimiters here would turn it into a row of
        // cells.
        if (raw.end != raw.begin) add_cells(out, raw, delimiters(2));
        break;
      case RowKind::Sample:
        add_cells(out, raw, row.classified ? cells_.of(row.classes) : delimiters(2));
        add_report_line(row);
        ++summary.samples;
        if (row.classified) ++summary.classified;
        break;
    }
    out.append(raw.line_end);
    table_.end_of_row();
    for (const Finding& finding : row.findings) note(finding, summary);
  }

  void note(const Finding& finding, TableSummary& summary) {
    ++(finding.severity == Finding::Error ? summary.errors : summary.warnings);
    sinks_.finding(finding);
  }

  void finish() {
    table_.flush();
    report_.flush();
  }

 private:
  std::string delimiters(std::size_t count) const { return std::string(count, layout_.delimiter); }

  void add_header_cells(std::string& out) const {
    const auto add = [&](std::string_view name) {
      out += layout_.delimiter;
      if (layout_.header_quoted) out += '"';
      out.append(name);
      if (layout_.header_quoted) out += '"';
    };
    add(kTextureColumn);
    add(kEnglishTextureColumn);
  }

  // `cells` brings its own leading delimiter, so the padding is one delimiter for each missing
  // cell: with a width of 5 and a row of 3 cells, two go in first. The test keeps the unsigned
  // subtraction from wrapping on a row wider than the layout.
  void add_cells(std::string& out, const RawRow& raw, std::string_view cells) const {
    if (raw.cells.size() < layout_.width)
      out.append(layout_.width - raw.cells.size(), layout_.delimiter);
    out.append(cells);
  }

  void add_report_line(const TableRow& row) {
    if (!sinks_.write_report) return;
    std::string& out = report_.buffer();
    if (row.classified) {
      std::array<char, kLongestReportLine> line{};
      const char* const end =
          put_report_line(line.data(), row.sand, row.clay, label_of_rows(row.classes));
      out.append(line.data(), static_cast<std::size_t>(end - line.data()));
    } else {
      out.append(kErrorLine);
    }
    report_.end_of_row();
  }

  std::string_view text_;
  const TableLayout& layout_;
  const TableSinks& sinks_;
  Pieces table_;
  Pieces report_;
  ClassCells cells_;
};

}  // namespace

TableSummary write_classified_table(std::string_view bytes, const TableOptions& options,
                                    const TableSinks& sinks) {
  TableSummary summary;
  const TableText text = TableText::of(bytes);
  summary.opened = open_table(text, options);
  if (!summary.opened.ok()) return summary;
  // The writer refers to this layout inside summary, so summary must stay in place until the
  // writer is done.
  const TableLayout& layout = summary.opened.layout;
  TableWriter writer(text.text(), layout, sinks);
  // Goes straight to the sink, ahead of the buffered rows, so that the mark stays at the front of
  // the output.
  if (layout.form.mark_length != 0) sinks.table(bytes.substr(0, layout.form.mark_length));
  TableRows rows(text.text(), layout);
  while (const TableRow* row = rows.next()) writer.write_row(*row, summary);
  writer.finish();
  for (const Finding& finding : rows.closing_findings()) writer.note(finding, summary);
  return summary;
}

ClassifiedTable classified_table(std::string_view bytes, const TableOptions& options) {
  ClassifiedTable classified;
  const auto to_table = [&classified](std::string_view piece) { classified.table.append(piece); };
  const auto to_report = [&classified](std::string_view piece) { classified.report.append(piece); };
  const auto to_findings = [&classified](const Finding& finding) {
    classified.findings.push_back(finding);
  };
  classified.summary =
      write_classified_table(bytes, options, {to_table, to_report, to_findings, true});
  return classified;
}

}  // namespace grainmap::table
