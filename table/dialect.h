// A table's dialect: the character between cells and the decimal mark of its numbers.
//
// Contract:
//  1. kDelimiters are the characters that may stand between cells: ';', ',' and TAB.
//     delimiter_of_header finds the one a header line uses: outside quoted cells, TAB if the line
//     holds one, else ';' if it holds one, else ','. In that order because a name may hold the
//     later ones ("Areia fina (0,2-0,02 mm)" in a ';' table) far more often than the earlier.
//     Nothing when the line holds none of them (a table of one column).
//  2. delimiter_named reads the names the --delimiter option takes: ";" or "semicolon", "," or
//     "comma", "tab" or a TAB character itself. decimal_named reads --decimal's: "point" or
//     ".", "comma" or ",".
//  3. describe_delimiter and describe_decimal give them in plain words for messages:
//     "\";\"", "\",\"", "tabs"; "decimal points", "decimal commas".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace grainmap::table {

inline constexpr char kTab = '\t';
inline constexpr char kQuote = '"';
inline constexpr std::array<char, 3> kDelimiters{kTab, ';', ','};

enum class DecimalMark : std::uint8_t { Point, Comma };

constexpr char decimal_char(DecimalMark mark) { return mark == DecimalMark::Comma ? ',' : '.'; }

std::optional<char> delimiter_of_header(std::string_view line);

std::optional<char> delimiter_named(std::string_view name);
std::optional<DecimalMark> decimal_named(std::string_view name);

std::string_view describe_delimiter(char delimiter);
std::string_view describe_decimal(DecimalMark mark);

}  // namespace grainmap::table
