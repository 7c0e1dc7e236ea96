// The bytes that shape records, in what grainmap reads and in what it writes.
#pragma once

#include <string_view>

namespace grainmap {

inline constexpr char kLineFeed = '\n';         // ends a line read
inline constexpr char kCarriageReturn = '\r';   // one just before the LF is not part of the line
inline constexpr char kEndOfFileMark = '\x1A';  // Ctrl-Z: a line of it alone ends the input
inline constexpr std::string_view kLineEnd = "\r\n";  // ends every record written

}  // namespace grainmap
