// The form of a table's bytes: UTF-8 (with or without its byte-order mark) or another 8-bit
// text, UTF-16 in either byte order, or what the table reader cannot read (UTF-32).
//
// Contract:
//  1. text_form looks at the first bytes only. A byte-order mark decides: EF BB BF is UTF-8,
//     FF FE 00 00 and 00 00 FE FF are UTF-32 (refused), FF FE is UTF-16 little-endian, FE FF
//     UTF-16 big-endian. Without a mark, UTF-16 is recognised by its zero bytes: among the first
//     kSniffedUnits two-byte units, at least half have one zero byte, always on the same side,
//     and none has two. Anything else is 8-bit text (UTF-8, Latin-1, Windows-1252: the table
//     reader needs only its ASCII bytes to be ASCII).
//  2. mark_length is the byte-order mark's length (0 without one): the text starts after it.
//  3. TableText::of gives the table's text in an ASCII-compatible form, without the mark: for 8-bit
//     text a view of the bytes themselves, for UTF-16 the text converted to UTF-8. UTF-16 that
//     is not valid (an odd number of bytes, a surrogate without its pair) is refused with the
//     place where it goes wrong, never read in part.
//  4. bytes_in_form gives UTF-8 text in the form the table came in, without the mark: for
//     8-bit text the same bytes, for UTF-16 the text converted back. So for valid text,
//     mark + bytes_in_form(TableText::of(bytes).text()) is the bytes again, exactly.
//  5. describe_form names the form in plain words for messages ("UTF-16 (little-endian)").
//  6. is_utf8 tells whether 8-bit text is valid UTF-8 (shortest forms, no surrogates, nothing
//     beyond U+10FFFF); utf8_of_latin1 reads each byte as the Latin-1 letter of its value, for
//     text that is not (a table saved by a spreadsheet in Latin-1 or Windows-1252).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace grainmap::table {

enum class Encoding : std::uint8_t { EightBit, Utf16LittleEndian, Utf16BigEndian, Utf32 };

struct TextForm {
  Encoding encoding = Encoding::EightBit;
  std::size_t mark_length = 0;

  bool is_utf16() const {
    return encoding == Encoding::Utf16LittleEndian || encoding == Encoding::Utf16BigEndian;
  }
};

inline constexpr std::size_t kSniffedUnits = 512;
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

TextForm text_form(std::string_view bytes);

// The text of a table in UTF-8 (or the 8-bit text itself), or why it cannot be had. For 8-bit
// text it refers to the caller's bytes, which the caller keeps alive.
class TableText {
 public:
  static TableText of(std::string_view bytes);

  TextForm form() const { return form_; }
  bool ok() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }  // empty when the text could be had

  std::string_view text() const {
    return form_.is_utf16() ? std::string_view(converted_) : bytes_.substr(form_.mark_length);
  }

 private:
  TextForm form_{};
  std::string_view bytes_;
  std::string converted_;  // UTF-16 converted to UTF-8
  std::string failure_;
};

std::string bytes_in_form(std::string_view utf8, TextForm form);

std::string_view describe_form(TextForm form);

bool is_utf8(std::string_view text);

std::string utf8_of_latin1(std::string_view text);

}  // namespace grainmap::table
