// Sample-file text as grainmap-check shows it: quoted, on one output line, whatever bytes the
// line holds.
//
// Contract of quoted_line(text, from, limit):
//  1. The bytes text[from, from + limit) between quotation marks. Printable ASCII stands for
//     itself, except '"' and '\' which are written \" and \\; a tab is \t, a CR \r, and every
//     other byte \xNN with two lower-case hexadecimal digits. So the shown text never holds a
//     line end, and invisible bytes (a CR before a CR LF, Ctrl-Z, a byte-order mark) show.
//  2. "..." stands before the opening mark when `from` is not 0 and after the closing mark when
//     bytes follow the shown ones: the dots are outside the marks, never part of the text.
//  3. `from` beyond the end of the text shows nothing: "" (with the leading dots).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace grainmap::check {

// The most bytes of one sample-file line that a finding shows.
inline constexpr std::size_t kShownLineLimit = 80;

std::string quoted_line(std::string_view text, std::size_t from = 0,
                        std::size_t limit = kShownLineLimit);

// `text` with every byte from 0x7F up written \xNN, as quoted_line writes it, and the rest as it
// is: words made elsewhere (a table's column names) on grainmap-check's lines of ASCII.
std::string in_ascii(std::string_view text);

// The parts one after another, in one allocation.
std::string concatenated(std::initializer_list<std::string_view> parts);

}  // namespace grainmap::check
