/*
 * Builds the text that findings and messages show. finding_line appends the message as it stands,
 * while shown_text turns a line feed in a cell into \x0a, which keeps a message that quotes the
 * cell on one line.
 */
#include "table/finding.h"

#include <cstdint>

namespace grainmap::table {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool is_continuation_byte(char c) { return (static_cast<std::uint8_t>(c) & 0xC0) == 0x80; }

}  // namespace

std::string finding_line(std::string_view file_name, const Finding& finding) {
  const std::string_view severity = finding.severity == Finding::Error ? "error" : "warning";
  std::string line;
  line.reserve(file_name.size() + finding.message.size() + 32);
  line.append(file_name).append(":").append(std::to_string(finding.line)).append(": ");
  line.append(severity).append(": ").append(finding.message).append("\n");
  return line;
}

std::string shown_text(std::string_view text) {
  std::size_t shown = text.size();
  if (shown > kShownTextLimit) {
    // text[shown] is the first byte left out. With a two-byte character at bytes 59 and 60, the
    // cut moves from 60 back to 59.
    shown = kShownTextLimit;
    while (shown > 0 && is_continuation_byte(text[shown])) --shown;
  }
  std::string out = "\"";
  for (const char c : text.substr(0, shown)) {
    // Unsigned, or bytes from 0x80 up would compare as below 0x20 where char is signed.
    const auto byte = static_cast<std::uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
  if (shown < text.size()) out += "...";
  return out;
}

}  // namespace grainmap::table
