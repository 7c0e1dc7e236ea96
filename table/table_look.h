// Whether a file looks like a spreadsheet's table rather than a sample file, and why, in plain
// words that a program can show (grainmap-check's finding, the web page's note).
//
// Contract of look_at_file(first_bytes):
//  1. Looks at kLookedAtBytes bytes at most of what it is given (the whole file, or its first
//     block: either will do); a last line cut by that limit is left out.
//  2. looks_like_table when the file is one that grainmap misreads and the table reader
//     reads: a UTF-16 file; or a header row (the first line that is not blank has two or more
//     cells between ';', ',' or tabs, none of them a number, and a line after it holds
//     numbers); or ";" between the values of its first rows; or numbers with decimal commas
//     between tabs. A sample file of pairs between blanks, tabs or commas ("45.7 34.0",
//     "45.7,34.0", "45.7\t34.0") does not look like one.
//  3. reasons are what it looks like, in this order, in plain words: "a UTF-16 file", "a
//     header row", "\";\" between values" or "tabs between values" (only where the file looks
//     like a table), "decimal commas"; description joins them: "a header row, \";\" between
//     values and decimal commas".
//  4. readable tells whether open_table without options finds its sand and clay columns in
//     what was looked at; otherwise unreadable_because is open_table's message, which lists
//     the header's columns. columns names the columns it found, in plain words ("sand in
//     column 2 \"Areia (%)\", clay in column 3 \"Argila (%)\"").
//  5. first_line is the line of its header row, or of its first row of values, from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/text_form.h"

namespace grainmap::table {

inline constexpr std::size_t kLookedAtBytes = 64 * 1024;

struct TableLook {
  bool looks_like_table = false;
  TextForm form;
  std::vector<std::string> reasons;
  std::string description;
  bool readable = false;
  std::string unreadable_because;
  std::string columns;
  std::uint64_t first_line = 1;
};

TableLook look_at_file(std::string_view first_bytes);

}  // namespace grainmap::table
