// A table file read in columns with the table reader (table/), for the Python module's and
// the R package's read_table.
//
// Contract:
//  1. table_options reads the options as both bindings take them, as texts: the delimiter
//     (";", ",", "tab", "semicolon", "comma"), the decimal mark ("point", "comma"), the units
//     ("percent", "g/kg", "fraction"), and each column as a header name or a column's number
//     from 1 written in digits; an empty text is an option not given. A text that the option
//     does not take gives `error`, a message that names the option and what it takes.
//  2. read_table_columns reads the file whole (sample_file/whole_file.h) and its table
//     (table/table_layout.h, table/table_rows.h): one entry per row of samples, in order; its
//     first line, the id cell's text (valid UTF-8: a table that is not UTF-8 is read as
//     Latin-1), sand and clay as grainmap stores them (0 where `ok` is 0: the row has no
//     class), silt where the table has a silt column (silt_ok 0 where its cell was not read),
//     and the row's classes.
//  3. findings holds every finding, in order; columns says which columns were taken
//     (columns_taken).
//  4. A failure of the host to open or read the file gives `failure` (failed_to_open tells
//     which) and no entries; a table that cannot be read gives layout_failure and its message.
//  5. Calls no interpreter: a binding may run it without its interpreter's lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/types.h"
#include "table/finding.h"
#include "table/table_layout.h"
#include "texture/texture_label.h"

namespace grainmap::bindings {

struct TableArguments {
  std::string delimiter;
  std::string decimal;
  std::string units;
  std::string sand;
  std::string coarse_sand;
  std::string fine_sand;
  std::string silt;
  std::string clay;
  std::string id;
};

struct TableOptionsRead {
  table::TableOptions options;
  std::string error;  // empty when every option was read
};

TableOptionsRead table_options(const TableArguments& arguments);

struct TableColumns {
  std::vector<std::uint64_t> line;
  bool has_id = false;
  std::vector<std::string> id;
  std::vector<float> sand;
  std::vector<float> clay;
  std::vector<std::uint8_t> ok;
  bool has_silt = false;
  std::vector<float> silt;
  std::vector<std::uint8_t> silt_ok;
  std::vector<ClassRows> classes;
  std::vector<table::Finding> findings;
  std::string columns;
  host::ErrorReason failure{};
  bool failed_to_open = false;
  table::LayoutFailure layout_failure = table::LayoutFailure::None;
  std::string message;  // the layout failure's
};

TableColumns read_table_columns(std::string_view path, const table::TableOptions& options);

}  // namespace grainmap::bindings
