// What kind of text a sample file's bytes hold, told before it is read, so that grainmap-check and
// the web page can say what grainmap makes of a file that is not plain ASCII text. grainmap
// itself reads every byte the same way whatever the file is: this only chooses their words.
//
// Contract of text_kind(bytes), the first rule that holds deciding:
//  1. Empty: no byte at all.
//  2. Utf16: the bytes begin with a UTF-16 byte-order mark (FF FE or FE FF), or, without one,
//     the first kSniffedBytes hold NUL bytes at more than a quarter of their even or of their
//     odd positions (UTF-16 text of ASCII characters is every other byte NUL).
//  3. Binary: a NUL byte anywhere, or among the first kSniffedBytes more than one byte in
//     kControlShare a control character that no text file holds (below 0x20, other than tab,
//     LF, CR, form feed and Ctrl-Z, or 0x7F).
//  4. Utf8Mark: the bytes begin with the UTF-8 byte-order mark EF BB BF, which grainmap reads as
//     part of the first line (a bad record when a value stands there).
//  5. OtherEncoding: a byte from 0x80 up that is not part of well-formed UTF-8: text in an
//     8-bit encoding such as Latin-1 or Windows-1252.
//  6. Utf8: well-formed UTF-8 with characters beyond ASCII.
//  7. Ascii: anything else.
// `at` is the byte that decided (the first NUL, the first control byte, the first byte beyond
// ASCII), and `line` its line (1 for the first); both are 0 for Empty, Ascii and a mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace grainmap::check {

inline constexpr std::size_t kSniffedBytes = 65536;
inline constexpr std::size_t kControlShare = 100;

struct TextKind {
  enum Kind : std::uint8_t { Empty, Utf16, Binary, Utf8Mark, OtherEncoding, Utf8, Ascii };
  Kind kind = Empty;
  std::size_t at = 0;
  std::uint64_t line = 0;
};

TextKind text_kind(std::span<const char> bytes);

}  // namespace grainmap::check
