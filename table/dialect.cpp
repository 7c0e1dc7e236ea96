/*
 * Finds the delimiter a header line uses, and maps the names of delimiters and decimal marks to
 * their values and back to words for messages. The name lookups give nothing for an unknown name,
 * which the command line turns into a usage error.
 */
#include "table/dialect.h"

#include "common/table.h"

namespace grainmap::table {
namespace {

inline constexpr std::array<TableRow<std::string_view, char>, 6> kDelimiterNames{{
    {";", ';'},
    {"semicolon", ';'},
    {",", ','},
    {"comma", ','},
    {"tab", kTab},
    {"\t", kTab},
}};

inline constexpr std::array<TableRow<std::string_view, DecimalMark>, 4> kDecimalNames{{
    {"point", DecimalMark::Point},
    {".", DecimalMark::Point},
    {"comma", DecimalMark::Comma},
    {",", DecimalMark::Comma},
}};

}  // namespace

// Notes which delimiters occur outside quotes, then picks by the order of kDelimiters, not by
// position or count: "a,b;c" gives ';'. A doubled quote inside a quoted name flips the state twice
// and so leaves it unchanged.
std::optional<char> delimiter_of_header(std::string_view line) {
  std::array<bool, kDelimiters.size()> seen{};
  bool quoted = false;
  for (const char c : line) {
    if (c == kQuote) quoted = !quoted;
    if (quoted) continue;
    for (std::size_t i = 0; i < kDelimiters.size(); ++i) seen[i] = seen[i] || c == kDelimiters[i];
  }
  for (std::size_t i = 0; i < kDelimiters.size(); ++i) {
    if (seen[i]) return kDelimiters[i];
  }
  return std::nullopt;
}

std::optional<char> delimiter_named(std::string_view name) {
  return look_up(kDelimiterNames, name);
}

std::optional<DecimalMark> decimal_named(std::string_view name) {
  return look_up(kDecimalNames, name);
}

std::string_view describe_delimiter(char delimiter) {
  switch (delimiter) {
    case ';': return "\";\"";
    case ',': return "\",\"";
    default: return "tabs";
  }
}

std::string_view describe_decimal(DecimalMark mark) {
  return mark == DecimalMark::Comma ? "decimal commas" : "decimal points";
}

}  // namespace grainmap::table
