/*
 * Finds out which encoding a table's bytes are in, turns UTF-16 into UTF-8 for reading, and turns
 * UTF-8 back into the table's own form for writing. text_form decides by the mark or, without one,
 * by sniffed_encoding; TableText::of converts by that decision, and bytes_in_form needs the same
 * form again for the round trip to hold. The functions share no state. UTF-8 bytes are checked
 * only in is_utf8, while bytes_in_form relies on sound input.
 */
#include "table/text_form.h"

#include <algorithm>
#include <cstdint>

namespace grainmap::table {
namespace {

constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
// The length is given because a view built from the bare literal ends at its first zero byte: this
// mark would shrink to the UTF-16 one, and the next to nothing, which every text starts with.
constexpr std::string_view kUtf32LittleMark = std::string_view("\xFF\xFE\0\0", 4);
constexpr std::string_view kUtf32BigMark = std::string_view("\0\0\xFE\xFF", 4);

constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kFirstLowSurrogate = 0xDC00;
constexpr char32_t kLastSurrogate = 0xDFFF;

// Where char is signed, 0xFF widened directly to char32_t would become 0xFFFFFFFF; going through
// an unsigned byte keeps it 0xFF.
std::uint8_t byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// UTF-16 without a mark: ASCII text has a zero byte in every unit, on the side of its byte
// order; text in another script has fewer, but never a zero on the other side only by chance.
Encoding sniffed_encoding(std::string_view bytes) {
  // An odd last byte is left out here, so such a text can still be taken for UTF-16 and is then
  // refused by utf8_of_utf16.
  const std::size_t units = std::min(bytes.size() / 2, kSniffedUnits);
  std::size_t zero_high = 0;  // little-endian: the second byte of a unit is zero
  std::size_t zero_low = 0;
  for (std::size_t unit = 0; unit < units; ++unit) {
    const bool first_zero = bytes[2 * unit] == '\0';
    const bool second_zero = bytes[2 * unit + 1] == '\0';
    if (first_zero && second_zero) return Encoding::EightBit;
    zero_high += second_zero ? 1 : 0;
    zero_low += first_zero ? 1 : 0;
  }
  // With no units the test below would read 0 >= 0 and call an empty or one-byte text UTF-16.
  if (units == 0) return Encoding::EightBit;
  // Of four units, two with a zero high byte are enough (2 * 2 >= 4) and one is not; a single zero
  // on the other side rules this order out.
  if (zero_low == 0 && 2 * zero_high >= units) return Encoding::Utf16LittleEndian;
  if (zero_high == 0 && 2 * zero_low >= units) return Encoding::Utf16BigEndian;
  return Encoding::EightBit;
}

// Expects a code up to 0x10FFFF and does not check it. U+00E9 takes the second branch: 0xC0 | 3
// and 0x80 | 0x29 give C3 A9.
void put_utf8(char32_t code, std::string& out) {
  const auto put = [&out](char32_t bits) {
    out += static_cast<char>(static_cast<std::uint8_t>(bits));
  };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

// Messages count bytes from 1, and from the start of the file, mark included.
std::string at_byte(std::size_t at) { return " at byte " + std::to_string(at + 1); }

// The UTF-16 text after its mark, converted to UTF-8; a failure names the first bad unit.
struct Converted {
  std::string text;
  std::string failure;
};

// After a failure, text may hold what was converted before it, so failure has to be looked at
// first.
Converted utf8_of_utf16(std::string_view bytes, TextForm form) {
  Converted converted;
  const bool little = form.encoding == Encoding::Utf16LittleEndian;
  const auto unit_at = [&](std::size_t at) {
    const auto first = static_cast<char32_t>(byte_at(bytes, at));
    const auto second = static_cast<char32_t>(byte_at(bytes, at + 1));
    return little ? first | second << 8 : first << 8 | second;
  };
  // An even length keeps the second byte that unit_at reads inside the text for every step of the
  // loop.
  if ((bytes.size() - form.mark_length) % 2 != 0) {
    converted.failure = "not valid UTF-16: an odd number of bytes";
    return converted;
  }
  converted.text.reserve(bytes.size() / 2);
  for (std::size_t at = form.mark_length; at < bytes.size(); at += 2) {
    char32_t code = unit_at(at);
    if (code >= kFirstSurrogate && code <= kLastSurrogate) {
      // The length test stands before the reads of the next unit, which may not exist. A low
      // surrogate that comes first counts as unpaired too.
      const bool paired = code < kFirstLowSurrogate && at + 3 < bytes.size() &&
                          unit_at(at + 2) >= kFirstLowSurrogate &&
                          unit_at(at + 2) <= kLastSurrogate;
      if (!paired) {
        converted.failure = "not valid UTF-16: a surrogate without its pair" + at_byte(at);
        return converted;
      }
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - kFirstSurrogate) << 10) + (unit_at(at + 2) - kFirstLowSurrogate);
      // Skips the low half, on top of the loop's own step.
      at += 2;
    }
    put_utf8(code, converted.text);
  }
  return converted;
}

void put_utf16(char32_t unit, bool little, std::string& out) {
  const auto low = static_cast<char>(static_cast<std::uint8_t>(unit & 0xFF));
  const auto high = static_cast<char>(static_cast<std::uint8_t>(unit >> 8));
  out += little ? low : high;
  out += little ? high : low;
}

// The length of the UTF-8 sequence that `lead` starts, and the bits it holds of its code.
struct Lead {
  std::size_t length;
  char32_t bits;
};

// Tested from the highest down, since a lead of 0xF0 also passes the 0xE0 test. Nothing is
// validated: a continuation byte comes out as a lead of length 2, which is_utf8 rules out
// beforehand.
Lead lead_of(std::uint8_t lead) {
  if (lead < 0x80) return {1, lead};
  if (lead >= 0xF0) return {4, lead & 0x07u};
  if (lead >= 0xE0) return {3, lead & 0x0Fu};
  return {2, lead & 0x1Fu};
}

}  // namespace

TextForm text_form(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return {Encoding::EightBit, kUtf8Mark.size()};
  // Tested before the UTF-16 marks, because FF FE 00 00 also starts with FF FE.
  if (bytes.starts_with(kUtf32LittleMark)) return {Encoding::Utf32, kUtf32LittleMark.size()};
  if (bytes.starts_with(kUtf32BigMark)) return {Encoding::Utf32, kUtf32BigMark.size()};
  if (bytes.starts_with(kUtf16LittleMark)) {
    return {Encoding::Utf16LittleEndian, kUtf16LittleMark.size()};
  }
  if (bytes.starts_with(kUtf16BigMark)) return {Encoding::Utf16BigEndian, kUtf16BigMark.size()};
  return {sniffed_encoding(bytes), 0};
}

TableText TableText::of(std::string_view bytes) {
  TableText table_text;
  table_text.form_ = text_form(bytes);
  table_text.bytes_ = bytes;
  if (table_text.form_.encoding == Encoding::Utf32) {
    table_text.failure_ = "a UTF-32 file: save it as UTF-8 (or UTF-16)";
  } else if (table_text.form_.is_utf16()) {
    Converted converted = utf8_of_utf16(bytes, table_text.form_);
    table_text.converted_ = std::move(converted.text);
    table_text.failure_ = std::move(converted.failure);
  }
  return table_text;
}

// The text was made by this reader from valid UTF-16, with cells of it and ASCII added: every
// sequence is whole, so no check is needed on the way back.
std::string bytes_in_form(std::string_view utf8, TextForm form) {
  if (!form.is_utf16()) return std::string(utf8);
  const bool little = form.encoding == Encoding::Utf16LittleEndian;
  std::string out;
  out.reserve(utf8.size() * 2);
  for (std::size_t at = 0; at < utf8.size();) {
    const Lead lead = lead_of(static_cast<std::uint8_t>(utf8[at]));
    char32_t code = lead.bits;
    // The second condition stops the read at the end of the text if the last sequence is cut
    // short.
    for (std::size_t i = 1; i < lead.length && at + i < utf8.size(); ++i) {
      code = code << 6 | (static_cast<std::uint8_t>(utf8[at + i]) & 0x3Fu);
    }
    at += lead.length;
    // Beyond 16 bits the code needs a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
    // ten bits (0x3D) give D83D and lower ten (0x200) DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      put_utf16(kFirstSurrogate + (code >> 10), little, out);
      put_utf16(kFirstLowSurrogate + (code & 0x3FF), little, out);
    } else {
      put_utf16(code, little, out);
    }
  }
  return out;
}

std::string_view describe_form(TextForm form) {
  switch (form.encoding) {
    // In 8-bit text only the UTF-8 mark gives a length other than zero.
    case Encoding::EightBit: return form.mark_length != 0 ? "UTF-8 with a byte-order mark" : "text";
    case Encoding::Utf16LittleEndian: return "UTF-16 (little-endian)";
    case Encoding::Utf16BigEndian: return "UTF-16 (big-endian)";
    case Encoding::Utf32: return "UTF-32";
  }
  return "text";
}

bool is_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    // 80 to BF are continuation bytes, C0 and C1 could start only overlong forms, and leads above
    // F4 lie beyond U+10FFFF.
    if (lead < 0xC2 || lead > 0xF4) return false;
    const Lead sequence = lead_of(lead);
    // Must come before the loop below, which reads the whole sequence without looking at the
    // text's end.
    if (at + sequence.length > text.size()) return false;
    char32_t code = sequence.bits;
    for (std::size_t i = 1; i < sequence.length; ++i) {
      const auto next = static_cast<std::uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3Fu);
    }
    // A code below the least for its length is overlong: E0 80 AF decodes to 0x2F, under 0x800,
    // and is refused. ED A0 80 decodes to 0xD800, a surrogate, and is refused as well.
    const char32_t shortest = sequence.length == 2 ? 0x80 : sequence.length == 3 ? 0x800 : 0x10000;
    if (code < shortest || code > 0x10FFFF || (code >= kFirstSurrogate && code <= kLastSurrogate)) {
      return false;
    }
    at += sequence.length;
  }
  return true;
}

std::string utf8_of_latin1(std::string_view text) {
  std::string utf8;
  utf8.reserve(text.size());
  // Bytes from 0x80 up take two bytes each, so the result can outgrow the space reserved; the cast
  // keeps them from being widened as negative values.
  for (const char c : text) put_utf8(static_cast<std::uint8_t>(c), utf8);
  return utf8;
}

}  // namespace grainmap::table
