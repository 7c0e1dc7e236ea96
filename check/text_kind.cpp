/*
 * Sorts a file's bytes into one kind by a chain of tests, the first match ending the search. The
 * byte statistics look at the head alone, while the search for a NUL and the UTF-8 walk cover all
 * the bytes given. The order matters: the UTF-16 test must precede the NUL search, which would
 * otherwise call such text binary.
 */
#include "check/text_kind.h"

#include <algorithm>
#include <optional>
#include <string_view>

namespace grainmap::check {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";

unsigned char byte_at(std::span<const char> bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

bool begins_with(std::span<const char> bytes, std::string_view mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

// Counts the line feeds before `at`, so a line feed belongs to the line it ends. The cost is a
// scan from the start of the bytes.
std::uint64_t line_of(std::span<const char> bytes, std::size_t at) {
  return 1 + static_cast<std::uint64_t>(
                 std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

TextKind decided(TextKind::Kind kind, std::span<const char> bytes, std::size_t at) {
  return {kind, at, line_of(bytes, at)};
}

bool looks_like_utf16(std::span<const char> head) {
  std::size_t even_nuls = 0;
  std::size_t odd_nuls = 0;
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (head[at] == '\0') ++(at % 2 == 0 ? even_nuls : odd_nuls);
  }
  // Half the head is even positions, and a quarter of that is the threshold: 80 bytes give 10, so
  // 11 NULs on one side are needed. Below 8 bytes it is 0 and a single NUL is enough.
  const std::size_t quarter = head.size() / 2 / 4;
  return even_nuls > quarter || odd_nuls > quarter;
}

bool is_stray_control(unsigned char c) {
  return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1A) || c == 0x7F;
}

// The first control byte of `head` when they are more than one byte in kControlShare.
std::optional<std::size_t> many_controls(std::span<const char> head) {
  std::size_t count = 0;
  std::size_t first = 0;
  for (std::size_t at = 0; at < head.size(); ++at) {
    if (!is_stray_control(byte_at(head, at))) continue;
    if (count++ == 0) first = at;
  }
  // Multiplying avoids the rounding of a division: in a full head of 65536 bytes 655 controls are
  // tolerated and 656 are not (65600 > 65536). With no control the test is false, so `first` is
  // returned only after it was set.
  if (count * kControlShare > head.size()) return first;
  return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at `at` (a byte from 0x80 up), 0 when there is
// none: no overlong form, no surrogate, nothing beyond U+10FFFF.
std::size_t utf8_sequence(std::span<const char> bytes, std::size_t at) {
  const unsigned char lead = byte_at(bytes, at);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // Only the second byte's range is narrowed by the lead: ED A0 80 would be the surrogate
    // U+D800, and fails because A0 is above 9F.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Checked before the later bytes are read, so a sequence cut off by the end of the bytes counts
  // as malformed.
  if (bytes.size() - at < length) return 0;
  const unsigned char second = byte_at(bytes, at + 1);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    const unsigned char next = byte_at(bytes, at + i);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

}  // namespace

TextKind text_kind(std::span<const char> bytes) {
  if (bytes.empty()) return {};
  if (begins_with(bytes, kUtf16LittleMark) || begins_with(bytes, kUtf16BigMark)) {
    return {TextKind::Utf16, 0, 0};
  }
  const std::span<const char> head = bytes.first(std::min(bytes.size(), kSniffedBytes));
  if (looks_like_utf16(head)) {
    return decided(
        TextKind::Utf16, bytes,
        static_cast<std::size_t>(std::find(head.begin(), head.end(), '\0') - head.begin()));
  }
  if (const auto nul = std::find(bytes.begin(), bytes.end(), '\0'); nul != bytes.end()) {
    return decided(TextKind::Binary, bytes, static_cast<std::size_t>(nul - bytes.begin()));
  }
  if (const std::optional<std::size_t> control = many_controls(head)) {
    return decided(TextKind::Binary, bytes, *control);
  }
  if (begins_with(bytes, kUtf8Mark)) return {TextKind::Utf8Mark, 0, 0};
  std::optional<std::size_t> first_beyond_ascii;
  for (std::size_t at = 0; at < bytes.size();) {
    if (byte_at(bytes, at) < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence(bytes, at);
    // One malformed byte decides, even after well-formed sequences; the position in
    // first_beyond_ascii then goes unused.
    if (length == 0) return decided(TextKind::OtherEncoding, bytes, at);
    if (!first_beyond_ascii) first_beyond_ascii = at;
    at += length;
  }
  if (first_beyond_ascii) return decided(TextKind::Utf8, bytes, *first_beyond_ascii);
  return {TextKind::Ascii, 0, 0};
}

}  // namespace grainmap::check
