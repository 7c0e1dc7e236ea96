/*
 * Turns raw bytes of a sample file, or words made elsewhere, into text fit for messages. One path
 * quotes a slice of a line byte by byte and marks what was left out; the other escapes just the
 * bytes from 0x7F up. Both share the same hexadecimal escape, and nothing is kept between calls.
 */
#include "check/shown_text.h"

#include <algorithm>
#include <array>

namespace grainmap::check {
namespace {

constexpr std::string_view kCutMark = "...";
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::size_t kFirstPrintable = 0x20;
constexpr std::size_t kLastPrintable = 0x7E;

// `code` must be at most 0xFF, since its upper half indexes the sixteen digits: 0x1A gives \x1a.
void append_escape(std::string& out, std::size_t code) {
  const std::array<char, 4> escape{'\\', 'x', kHexDigits[code >> 4], kHexDigits[code & 0xFu]};
  out.append(escape.data(), escape.size());
}

void append_shown_byte(std::string& out, char byte) {
  switch (byte) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  // Through unsigned char, since a negative char would become a huge code and index far outside
  // kHexDigits.
  const std::size_t code = static_cast<unsigned char>(byte);
  if (code >= kFirstPrintable && code <= kLastPrintable) {
    out += byte;
    return;
  }
  append_escape(out, code);
}

}  // namespace

std::string quoted_line(std::string_view text, std::size_t from, std::size_t limit) {
  // Clamped because substr throws when its start lies beyond the end.
  const std::size_t start = std::min(from, text.size());
  const std::string_view shown = text.substr(start, limit);
  std::string out;
  out.reserve(shown.size() + 2 * kCutMark.size() + 2);
  if (from > 0) out += kCutMark;
  out += '"';
  for (const char byte : shown) append_shown_byte(out, byte);
  out += '"';
  // With 100 bytes, `from` 10 and limit 80, the slice ends at 90, so dots follow.
  if (start + shown.size() < text.size()) out += kCutMark;
  return out;
}

std::string concatenated(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  std::string text;
  text.reserve(size);
  for (const std::string_view part : parts) text += part;
  return text;
}

std::string in_ascii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char byte : text) {
    const std::size_t code = static_cast<unsigned char>(byte);
    if (code > kLastPrintable) {
      append_escape(out, code);
    } else {
      out += byte;
    }
  }
  return out;
}

}  // namespace grainmap::check
