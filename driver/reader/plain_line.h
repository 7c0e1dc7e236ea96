// The plain line: the line of almost every sample file ("40.5 20.3", "40,20", "12\t30.0"),
// read in one pass without the full scan of sample_reader.cpp.
//
// A plain line is: blanks or tabs; a plain decimal (number_conversion.h: an optional sign, 1 to
// 7 digits, at most one point) ended by a blank, a tab or a comma; blanks or tabs with at most
// one comma among them; a second plain decimal ended by the end of the line, a blank, a tab, a
// comma, a slash or a closing parenthesis. Nothing after it is examined.
//
// Why the full scan reads the same pair from such a line, as the first line of a call:
//  1. The first item the scan finds starts at the first character that is not a blank or tab,
//     which is a sign, a digit or a point: a number item (a point followed by a truth letter
//     would not be a plain decimal).
//  2. Its text runs to the next blank, tab, comma, slash or ')', and an asterisk would end it
//     as a repeat; a plain decimal is ended by a blank, tab or comma, and is taken only when the
//     character after it is no sign and no second point, so the item's text is exactly the
//     plain decimal. It passes the lexical check (digits, one sign first, at most one point) and
//     converts to the same value (scan_plain_decimal is exactly convert_number on such texts).
//  3. Between the two values the scan skips blanks and tabs; a comma there is the first comma
//     since the first value, on the same line (line_fresh false, comma_seen false, the character
//     before it a digit, point, blank or tab), so it only separates. A second comma would be
//     read as a null: such a line is not plain.
//  4. The second item is a number item by the same argument, ended by what ends the plain
//     decimal or by a slash or ')', which the scan also stops at; after the second value the
//     scan examines nothing. So the call gives Ok with the same two values.
// tests/reader/sample_reader_test.cpp checks this against the full scan on random lines, and the
// fuzz target on every input.
#pragma once

#include <optional>
#include <string_view>

#include "driver/reader/sample_reader.h"

namespace grainmap {

// The pair of a plain line; nothing for any other line.
std::optional<SamplePair> read_plain_pair(std::string_view line);

// The same, with where the scan would stand after the pair: just after the second value's
// text, where the full scan's last item ends (4. above).
struct PlainLine {
  SamplePair pair;
  std::size_t end = 0;
  bool ok = false;
};

PlainLine read_plain_line(std::string_view line);

}  // namespace grainmap
