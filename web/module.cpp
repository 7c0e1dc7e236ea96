// The WebAssembly module the page's worker runs (and the node tests load): a sample file read
// with the programs' own code (sample_sheet.h), or a spreadsheet table with the table reader
// (table_sheet.h), handed to JavaScript as plain values.
//
// JavaScript use:
//   const reader = new module.SheetReader();
//   module.HEAPU8.set(bytes, reader.input(bytes.length));  // HEAPU8 taken after input()
//   reader.textKind();                      // {kind: "Ascii", at, line} (text_kind.h)
//   reader.tableLook();                     // {table: true, description: "a header row, ..."}
// As a sample file:
//   reader.read(name, (done, total) => ...);  // "done", "too-large" or "out-of-memory"
//   reader.recordCount(), reader.rows(first, count), reader.recordAtLine(line),
//   reader.findings(first, count),
//   reader.findingsFound(), reader.summary(), reader.report(first, count) (bytes, valid until
//   the next call), reader.csv(first, count), reader.plot()
// As a table, as often as wanted with other options, until input() or read():
//   reader.readTable(name, options, (done, total) => ...);
//       // options {delimiter: ";" "," "tab" or "", decimal: "point" "comma" or "", units:
//       // "percent" "g/kg" "fraction" or "", and the columns by number from 1, 0 for none
//       // given: sand, coarseSand, fineSand, silt, clay, id}; an option the module does not know
//       // is not given. Gives "done", "not-a-table" (tableLayout() says why), "too-large" or
//       // "out-of-memory"
//   reader.tableLayout(), reader.tableSummary(), reader.tableRowCount(),
//   reader.tableRows(first, count), reader.tableRowAtLine(line), reader.tableFindings(first,
//   count), reader.tablePlot(), reader.saveTable("table" or "report", (bytes) => ...)
//       // grainmap-table's bytes in pieces (each valid during its call); "done" or
//       // "out-of-memory"
//   module.tableFileName(name)              // the name grainmap-table gives the table it writes
// Nothing here aborts. input(), read() and readTable() tell a file that needs more memory than
// the module can have as a value (0, "out-of-memory"), and the module goes on; the other calls,
// whose results are at most a page of records or the picture, raise std::bad_alloc to
// JavaScript as an exception should even that not be had.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "check/text_kind.h"
#include "driver/reader/exact_decimal.h"
#include "table/command_line.h"
#include "table/dialect.h"
#include "table/table_look.h"
#include "texture/class_names.h"
#include "texture/class_table.h"
#include "texture/fixed_field.h"
#include "web/sample_sheet.h"
#include "web/table_sheet.h"

namespace grainmap::web {
namespace {

using check::text_kind;
using check::TextKind;

using emscripten::val;

// textKind() indexes this list with the kind's numeric value, so the order of the names must
// follow the values of that kind.
constexpr std::array<const char*, 7> kTextKindNames{"Empty",         "Utf16", "Binary", "Utf8Mark",
                                                    "OtherEncoding", "Utf8",  "Ascii"};

// "12" or "12-14".
std::string lines_text(std::uint32_t first, std::uint32_t last) {
  // Equal ends collapse into one number: (12, 12) gives "12", (12, 14) gives "12-14".
  std::string text = std::to_string(first);
  if (last != first) text += "-" + std::to_string(last);
  return text;
}

constexpr std::array<const char*, 3> kSeverityNames{"error", "warning", "note"};

val finding_value(const SheetFinding& kept, std::size_t index) {
  const check::Finding& finding = kept.finding;
  const auto first = static_cast<std::uint32_t>(finding.first_line);
  const auto last = static_cast<std::uint32_t>(finding.last_line);
  val value = val::object();
  value.set("index", static_cast<double>(index));
  value.set("lines", first == 0 ? std::string() : lines_text(first, last));
  value.set("firstLine", first);
  value.set("record", kept.record == kNoRecord ? -1.0 : static_cast<double>(kept.record));
  value.set("severity", std::string(kSeverityNames[static_cast<std::size_t>(finding.severity())]));
  value.set("text", finding.message);
  return value;
}

// Walks the bits from row 0 up, so the names come in table order. Each is a whole string here,
// whereas the report's label is cut at 42 characters. No bits at all give the one name for unknown
// texture.
val english_names(ClassRows rows) {
  val names = val::array();
  if (rows == 0) names.call<void>("push", std::string(kEnglishUnknownTexture));
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    if ((rows & row_bit(row)) != 0) names.call<void>("push", std::string(kEnglishClassNames[row]));
  }
  return names;
}

std::string text_of(const val& options, const char* key) {
  const val given = options[key];
  return given.isString() ? given.as<std::string>() : std::string();
}

// A column's number from 1 (of at most nine digits, as column_choice reads one); anything else
// is no column given.
table::ColumnChoice column_of(const val& options, const char* key) {
  const val given = options[key];
  const double number = given.isNumber() ? given.as<double>() : 0.0;
  if (!(number >= 1 && number < 1e9) || std::floor(number) != number) return {};
  return {{}, static_cast<std::size_t>(number)};
}

table::TableOptions table_options(const val& given) {
  table::TableOptions options;
  options.delimiter = table::delimiter_named(text_of(given, "delimiter"));
  options.decimal = table::decimal_named(text_of(given, "decimal"));
  options.units = units_named(text_of(given, "units")).value_or(Units::Percent);
  options.sand = column_of(given, "sand");
  options.coarse_sand = column_of(given, "coarseSand");
  options.fine_sand = column_of(given, "fineSand");
  options.silt = column_of(given, "silt");
  options.clay = column_of(given, "clay");
  options.id = column_of(given, "id");
  return options;
}

// The delimiter as readTable's options name it; empty for none.
std::string delimiter_name(char delimiter) {
  switch (delimiter) {
    case ';':
    case ',': return std::string(1, delimiter);
    case table::kTab: return "tab";
    default: return std::string();
  }
}

val numbers(std::span<const std::uint64_t> counts) {
  val array = val::array();
  for (const std::uint64_t count : counts) array.call<void>("push", static_cast<double>(count));
  return array;
}

val table_finding_value(const TableSheetFinding& kept, std::size_t index) {
  const table::Finding& finding = kept.finding;
  val value = val::object();
  value.set("index", static_cast<double>(index));
  value.set("lines", std::to_string(finding.line));
  value.set("firstLine", static_cast<double>(finding.line));
  value.set("column", static_cast<double>(finding.column));
  value.set("record", kept.row == kNoRecord ? -1.0 : static_cast<double>(kept.row));
  const bool error = finding.severity == table::Finding::Error;
  value.set("severity", std::string(error ? "error" : "warning"));
  value.set("text", std::string(error ? "error: " : "warning: ") + finding.message);
  return value;
}

class SheetReader {
 public:
  // Where JavaScript puts the file's bytes: `size` of them, from the address returned; 0 when
  // the module cannot have that much memory.
  std::uintptr_t input(std::size_t size) {
    sheet_ = SampleSheet{};
    table_ = TableSheet{};
    input_ = std::vector<char>();
    try {
      input_.assign(size, '\0');
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return reinterpret_cast<std::uintptr_t>(input_.data());
  }

  // Looks at input_, so it only tells something about the file between input() and read(), which
  // empties the buffer.
  val textKind() const {
    const TextKind kind = text_kind(input_);
    val value = val::object();
    value.set("kind", std::string(kTextKindNames[kind.kind]));
    value.set("at", static_cast<double>(kind.at));
    value.set("line", static_cast<double>(kind.line));
    return value;
  }

  // "done", "too-large" (beyond largestSampleFile()), or "out-of-memory": the file's records
  // and findings need more memory than the module can have; nothing of it is kept, and the
  // module reads the next file as if this one had not been.
  std::string read(const std::string& name, val progress) {
    const auto report = [&progress](std::size_t done, std::size_t total) {
      progress(static_cast<double>(done), static_cast<double>(total));
    };
    table_ = TableSheet{};
    try {
      sheet_ = read_sample_sheet(name, input_, report);
    } catch (const std::bad_alloc&) {
      sheet_ = SampleSheet{};
      input_ = std::vector<char>();
      return "out-of-memory";
    }
    input_ = std::vector<char>();  // the records hold what the page needs
    return sheet_.too_large ? "too-large" : "done";
  }

  double recordCount() const { return static_cast<double>(sheet_.records.size()); }

  // Works in two steps: one row per record with an empty list of findings, then the findings of
  // that range dealt out to their rows. A `first` past the last record gives an empty array.
  val rows(std::size_t first, std::size_t count) const {
    val rows = val::array();
    const std::span<const SheetRecord> records = sheet_.records_from(first, count);
    for (std::size_t i = 0; i < records.size(); ++i) {
      const SheetRecord& record = records[i];
      val row = val::object();
      row.set("index", static_cast<double>(first + i));
      row.set("lines", lines_text(record.first_line, record.last_line));
      row.set("ok", record.ok);
      // A bad record has no class bits either, so `ok` is needed to tell it from a sample outside
      // all classes.
      row.set("unknown", record.ok && record.rows == 0);
      // The view points into a temporary field, so the characters are copied into a string before
      // the statement ends.
      row.set("sand", record.ok ? std::string(fixed_field(record.sand).view()) : std::string());
      row.set("clay", record.ok ? std::string(fixed_field(record.clay).view()) : std::string());
      row.set("label", report_label(record));
      row.set("english", record.ok ? english_names(record.rows) : val::array());
      row.set("findings", val::array());
      rows.call<void>("push", row);
    }
    const auto [begin, end] = sheet_.findings_of_records(first, count);
    for (std::size_t at = begin; at < end; ++at) {
      const SheetFinding& finding = sheet_.findings[at];
      // The range is chosen by line number and can hold findings that belong to no record. Those
      // are skipped, and so is a record before `first`, for which the unsigned subtraction below
      // would wrap.
      if (finding.record == kNoRecord || finding.record < first) continue;
      // Records count from the file's start, rows from `first`: with first = 100, record 103 is
      // rows[3]. The val refers to the same JavaScript object, so the push shows in the array
      // returned.
      rows[finding.record - first]["findings"].call<void>("push", finding_value(finding, at));
    }
    return rows;
  }

  val findings(std::size_t first, std::size_t count) const {
    val findings = val::array();
    // Comparing at - first with count avoids the sum first + count, which could overflow for a
    // very large count.
    for (std::size_t at = first; at < sheet_.findings.size() && at - first < count; ++at) {
      findings.call<void>("push", finding_value(sheet_.findings[at], at));
    }
    return findings;
  }

  // Gives recordCount() when no record ends on or after the line. The line must be a non-negative
  // number, since it is converted to an unsigned integer.
  double recordAtLine(double line) const {
    return static_cast<double>(sheet_.record_at_line(static_cast<std::uint64_t>(line)));
  }

  // Can be larger than the number findings() can deliver, because the sheet stops keeping them at
  // kMostFindingsKept.
  double findingsFound() const { return static_cast<double>(sheet_.findings_found); }

  val summary() const {
    val counts = val::array();
    for (const check::SummaryCount& count : sheet_.summary) {
      val entry = val::object();
      entry.set("what", count.what);
      entry.set("count", static_cast<double>(count.count));
      entry.set("row", count.row == kNoRow ? -1.0 : static_cast<double>(count.row));
      counts.call<void>("push", entry);
    }
    return counts;
  }

  // Returns a view of piece_ without copying, which is why the text is a member and not a local.
  // As raw bytes it also bypasses embind's string conversion, which would decode it as UTF-8.
  val report(std::size_t first, std::size_t count) {
    piece_ = sheet_.report(first, count);
    return val(emscripten::typed_memory_view(
        piece_.size(), reinterpret_cast<const unsigned char*>(piece_.data())));
  }

  std::string csv(std::size_t first, std::size_t count) const { return sheet_.csv(first, count); }

  std::string plot() const { return sheet_.plot(); }

  val tableLook() const {
    const table::TableLook look = table::look_at_file({input_.data(), input_.size()});
    val value = val::object();
    value.set("table", read_as_table(look));
    value.set("description", look.description);
    return value;
  }

  // The bytes stay for the next reading and for saveTable, unless the memory runs out: then,
  // as after read(), nothing of the file is kept.
  std::string readTable(const std::string& name, val options, val progress) {
    const auto report = [&progress](std::size_t done, std::size_t total) {
      progress(static_cast<double>(done), static_cast<double>(total));
    };
    sheet_ = SampleSheet{};
    table_ = TableSheet{};
    try {
      table_options_ = table_options(options);
      table_ = read_table_sheet(name, input_, table_options_, report);
    } catch (const std::bad_alloc&) {
      table_ = TableSheet{};
      input_ = std::vector<char>();
      return "out-of-memory";
    }
    if (table_.too_large) return "too-large";
    return table_.opened.ok() ? "done" : "not-a-table";
  }

  val tableLayout() const {
    const table::TableLayout& layout = table_.opened.layout;
    val value = val::object();
    value.set("ok", table_.opened.ok());
    value.set("message", table_.opened.message);
    value.set("form", std::string(table::describe_form(layout.form)));
    value.set("utf16", layout.form.is_utf16());
    value.set("hasHeader", layout.has_header);
    value.set("headerLine", static_cast<double>(layout.header_line));
    value.set("columns", table_.columns);
    val names = val::array();
    for (const std::string& name : table_.column_names) names.call<void>("push", name);
    value.set("columnNames", names);
    val roles = val::object();
    roles.set("id", static_cast<double>(layout.id));
    roles.set("sand", static_cast<double>(layout.sand));
    roles.set("coarseSand", static_cast<double>(layout.coarse_sand));
    roles.set("fineSand", static_cast<double>(layout.fine_sand));
    roles.set("silt", static_cast<double>(layout.silt));
    roles.set("clay", static_cast<double>(layout.clay));
    value.set("roles", roles);
    value.set("delimiter", delimiter_name(layout.delimiter));
    value.set("delimiterWords", layout.delimiter == table::kNoDelimiter
                                    ? std::string()
                                    : std::string(table::describe_delimiter(layout.delimiter)));
    value.set("decimal",
              std::string(layout.decimal == table::DecimalMark::Comma ? "comma" : "point"));
    value.set("decimalWords", std::string(table::describe_decimal(layout.decimal)));
    value.set("units", std::string(table::units_words(layout.units)));
    return value;
  }

  val tableSummary() const {
    val value = val::object();
    value.set("rows", static_cast<double>(table_.rows.size()));
    value.set("classified", static_cast<double>(table_.classified));
    value.set("unknown", static_cast<double>(table_.unknown));
    value.set("several", static_cast<double>(table_.several));
    value.set("inClass", numbers(table_.in_class));
    value.set("errors", static_cast<double>(table_.errors));
    value.set("warnings", static_cast<double>(table_.warnings));
    value.set("findingsFound", static_cast<double>(table_.findings_found));
    return value;
  }

  double tableRowCount() const { return static_cast<double>(table_.rows.size()); }

  val tableRows(std::size_t first, std::size_t count) const {
    val rows = val::array();
    const std::span<const TableSheetRow> taken = table_.rows_from(first, count);
    for (std::size_t i = 0; i < taken.size(); ++i) {
      const TableSheetRow& kept = taken[i];
      val row = val::object();
      row.set("index", static_cast<double>(first + i));
      row.set("lines", std::to_string(kept.line));
      row.set("id", std::string(table_.id(first + i)));
      row.set("ok", kept.classified);
      row.set("unknown", kept.classified && kept.classes == 0);
      row.set("sand", kept.classified ? std::string(fixed_field(kept.sand).view()) : std::string());
      row.set("clay", kept.classified ? std::string(fixed_field(kept.clay).view()) : std::string());
      row.set("texture", kept.classified ? joined_class_names(kept.classes, kPortugueseClassNames,
                                                              kUnknownTextureName)
                                         : std::string());
      row.set("english", kept.classified ? joined_class_names(kept.classes, kEnglishClassNames,
                                                              kEnglishUnknownTexture)
                                         : std::string());
      val findings = val::array();
      for (std::uint32_t at = kept.findings_begin; at < kept.findings_end; ++at) {
        findings.call<void>("push", table_finding_value(table_.findings[at], at));
      }
      row.set("findings", findings);
      rows.call<void>("push", row);
    }
    return rows;
  }

  double tableRowAtLine(double line) const {
    return static_cast<double>(table_.row_at_line(static_cast<std::uint64_t>(line)));
  }

  val tableFindings(std::size_t first, std::size_t count) const {
    val findings = val::array();
    for (std::size_t at = first; at < table_.findings.size() && at - first < count; ++at) {
      findings.call<void>("push", table_finding_value(table_.findings[at], at));
    }
    return findings;
  }

  std::string tablePlot() const { return table_.plot(); }

  std::string saveTable(const std::string& what, val piece) const {
    const auto hand_over = [&piece](std::string_view bytes) {
      piece(val(emscripten::typed_memory_view(
          bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data()))));
    };
    try {
      const TableBytes which = what == "report" ? TableBytes::Report : TableBytes::Table;
      return write_table_bytes(input_, table_options_, which, hand_over) ? "done" : "not-a-table";
    } catch (const std::bad_alloc&) {
      return "out-of-memory";
    }
  }

 private:
  std::vector<char> input_;
  SampleSheet sheet_;
  std::string piece_;
  TableSheet table_;
  table::TableOptions table_options_;
};

std::string tableFileName(const std::string& name) { return table::default_output_name(name); }

double largestSampleFile() { return static_cast<double>(kLargestSampleFile); }
double mostFindingsKept() { return static_cast<double>(kMostFindingsKept); }

val classNames() {
  val names = val::array();
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    val entry = val::object();
    entry.set("name", std::string(class_name(row)));
    entry.set("english", std::string(kEnglishClassNames[row]));
    names.call<void>("push", entry);
  }
  return names;
}

}  // namespace
}  // namespace grainmap::web

EMSCRIPTEN_BINDINGS(grainmap) {
  using namespace grainmap::web;
  emscripten::class_<SheetReader>("SheetReader")
      .constructor<>()
      .function("input", &SheetReader::input)
      .function("textKind", &SheetReader::textKind)
      .function("read", &SheetReader::read)
      .function("recordCount", &SheetReader::recordCount)
      .function("rows", &SheetReader::rows)
      .function("findings", &SheetReader::findings)
      .function("recordAtLine", &SheetReader::recordAtLine)
      .function("findingsFound", &SheetReader::findingsFound)
      .function("summary", &SheetReader::summary)
      .function("report", &SheetReader::report)
      .function("csv", &SheetReader::csv)
      .function("plot", &SheetReader::plot)
      .function("tableLook", &SheetReader::tableLook)
      .function("readTable", &SheetReader::readTable)
      .function("tableLayout", &SheetReader::tableLayout)
      .function("tableSummary", &SheetReader::tableSummary)
      .function("tableRowCount", &SheetReader::tableRowCount)
      .function("tableRows", &SheetReader::tableRows)
      .function("tableRowAtLine", &SheetReader::tableRowAtLine)
      .function("tableFindings", &SheetReader::tableFindings)
      .function("tablePlot", &SheetReader::tablePlot)
      .function("saveTable", &SheetReader::saveTable);
  emscripten::function("largestSampleFile", &largestSampleFile);
  emscripten::function("mostFindingsKept", &mostFindingsKept);
  emscripten::function("classNames", &classNames);
  emscripten::function("tableFileName", &tableFileName);
}
