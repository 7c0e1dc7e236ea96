/*
 * Reads a table file into parallel columns for the bindings, in two calls: one turns the option
 * texts into table options, the other takes those options and reads the file. The reading goes
 * from the bytes to the layout to the rows, and a stage that fails returns at once with its own
 * failure fields set and no entries. After that, each sample row appends one entry to every column
 * the table has.
 */
#include "bindings/table_columns.h"

#include <optional>

#include "sample_file/whole_file.h"
#include "table/table_rows.h"
#include "table/text_form.h"

namespace grainmap::bindings {
namespace {

using table::ColumnChoice;

std::string wrong(std::string_view option, std::string_view takes, std::string_view given) {
  return std::string(option) + " takes " + std::string(takes) + ", not '" + std::string(given) +
         "'";
}

ColumnChoice column_of(const std::string& text) {
  return text.empty() ? ColumnChoice{} : table::column_choice(text);
}

// has_id and has_silt must be set before the first row: they decide whether id, silt and silt_ok
// grow, so that each stays either empty or as long as line.
void add_row(const table::TableRow& row, bool utf8, TableColumns& columns) {
  columns.line.push_back(row.raw->first_line);
  if (columns.has_id)
    columns.id.push_back(utf8 ? std::string(row.id) : table::utf8_of_latin1(row.id));
  columns.sand.push_back(row.sand);
  columns.clay.push_back(row.clay);
  columns.ok.push_back(row.classified ? 1 : 0);
  if (columns.has_silt) {
    // A row without a class gives silt 0.0 and silt_ok 0 even when its silt cell was read.
    const bool silt_read = row.classified && row.has_silt;
    columns.silt.push_back(silt_read ? row.silt : 0.0f);
    columns.silt_ok.push_back(silt_read ? 1 : 0);
  }
  columns.classes.push_back(row.classes);
  columns.findings.insert(columns.findings.end(), row.findings.begin(), row.findings.end());
}

}  // namespace

// A text that is not taken does not stop the reading, and a later one replaces the message: with
// both delimiter and units wrong, error speaks of the units. Callers must look at error before
// they use options.
TableOptionsRead table_options(const TableArguments& arguments) {
  TableOptionsRead read;
  table::TableOptions& options = read.options;
  if (!arguments.delimiter.empty()) {
    options.delimiter = table::delimiter_named(arguments.delimiter);
    if (!options.delimiter) {
      read.error = wrong("delimiter", "\";\", \",\" or \"tab\"", arguments.delimiter);
    }
  }
  if (!arguments.decimal.empty()) {
    options.decimal = table::decimal_named(arguments.decimal);
    if (!options.decimal)
      read.error = wrong("decimal", "\"point\" or \"comma\"", arguments.decimal);
  }
  if (!arguments.units.empty()) {
    const std::optional<Units> units = units_named(arguments.units);
    if (units) {
      options.units = *units;
    } else {
      read.error = wrong("units", "\"percent\", \"g/kg\" or \"fraction\"", arguments.units);
    }
  }
  options.sand = column_of(arguments.sand);
  options.coarse_sand = column_of(arguments.coarse_sand);
  options.fine_sand = column_of(arguments.fine_sand);
  options.silt = column_of(arguments.silt);
  options.clay = column_of(arguments.clay);
  options.id = column_of(arguments.id);
  return read;
}

TableColumns read_table_columns(std::string_view path, const table::TableOptions& options) {
  TableColumns columns;
  const WholeFile whole = read_whole_file(path);
  if (whole.failure.failed()) {
    columns.failure = whole.failure;
    columns.failed_to_open = whole.failed_to_open;
    return columns;
  }
  const table::TableText text = table::TableText::of(whole.bytes);
  const table::OpenedTable opened = table::open_table(text, options);
  if (!opened.ok()) {
    columns.layout_failure = opened.failure;
    columns.message = opened.message;
    return columns;
  }
  const table::TableLayout& layout = opened.layout;
  columns.has_id = layout.id != table::kNoColumn;
  columns.has_silt = layout.silt != table::kNoColumn;
  columns.columns = table::columns_taken(layout);
  // Decided once for the whole text, so all ids are converted the same way.
  const bool utf8 = table::is_utf8(text.text());
  table::TableRows rows(text.text(), layout);
  while (const table::TableRow* row = rows.next()) {
    if (row->kind == table::RowKind::Sample) add_row(*row, utf8, columns);
  }
  // Asked for only once next() has run out of rows, so these findings follow those of the rows.
  const std::vector<table::Finding> closing = rows.closing_findings();
  columns.findings.insert(columns.findings.end(), closing.begin(), closing.end());
  return columns;
}

}  // namespace grainmap::bindings
