// What the table reader tells of a row, a cell or the whole table, and how it is shown.
//
// Contract:
//  1. A Finding is about the row that starts on `line` (from 1), and about its cell in
//     `column` (from 1; kWholeRow when it is about the row, or the table, as a whole). An
//     error leaves the row without a class; a warning does not.
//  2. finding_line gives the line grainmap-table writes for it, as grainmap-check writes its
//     own: "FILE:LINE: error: MESSAGE" or "FILE:LINE: warning: MESSAGE", ending in LF. The
//     message names the column itself, by its number and header name.
//  3. shown_text gives a cell's or a name's text as a message shows it: between quotation
//     marks, a quotation mark and a backslash after a backslash, every control character
//     (and DEL) as \xNN, other bytes as they are (a name's accents show as written); a text of
//     more than kShownTextLimit bytes is cut at a character's start before it, "..." after the
//     closing mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grainmap::table {

inline constexpr std::size_t kWholeRow = 0;
inline constexpr std::size_t kShownTextLimit = 60;

struct Finding {
  enum Severity : std::uint8_t { Error, Warning };
  std::uint64_t line = 0;
  std::size_t column = kWholeRow;
  Severity severity = Error;
  std::string message;
};

std::string finding_line(std::string_view file_name, const Finding& finding);

std::string shown_text(std::string_view text);

}  // namespace grainmap::table
