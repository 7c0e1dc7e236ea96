// A table's bytes: UTF-8 with or without its mark, UTF-16 both ways, with or without a mark,
// read as UTF-8 and written back to the same bytes; what cannot be read, refused whole.
#include "table/text_form.h"

#include <gtest/gtest.h>

#include <string>

namespace grainmap::table {
namespace {

// `utf8` as UTF-16 in either byte order (ASCII and two-byte sequences, for the tests' texts).
std::string utf16(std::u16string_view units, bool little) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

TEST(TextForm, MarksDecideAndUtf16WithoutOneIsKnownByItsZeros) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    std::size_t mark_length;
  };
  const std::u16string_view header = u"Amostra;Areia;Argila\r\nP1;45,7;34,0\r\n";
  const Case cases[] = {
      {"Amostra;Areia\n", Encoding::EightBit, 0},
      {"\xEF\xBB\xBF"
       "Amostra;Areia\n",
       Encoding::EightBit, 3},
      {"Amostra;S\xE9rie\n", Encoding::EightBit, 0},  // Latin-1
      {"\xFF\xFE" + utf16(header, true), Encoding::Utf16LittleEndian, 2},
      {"\xFE\xFF" + utf16(header, false), Encoding::Utf16BigEndian, 2},
      {utf16(header, true), Encoding::Utf16LittleEndian, 0},
      {utf16(header, false), Encoding::Utf16BigEndian, 0},
      {std::string("\xFF\xFE\0\0A\0\0\0", 8), Encoding::Utf32, 4},
      {std::string("A\0\0\0;\0\0\0", 8), Encoding::EightBit,
       0},  // UTF-32 without a mark: not UTF-16
      {"", Encoding::EightBit, 0},
  };
  for (const Case& c : cases) {
    const TextForm form = text_form(c.bytes);
    EXPECT_EQ(form.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(form.mark_length, c.mark_length) << c.bytes;
  }
}

TEST(TextForm, Utf16IsReadAsUtf8AndWrittenBackToTheSameBytes) {
  // "Sílte" and a letter beyond the basic plane (a surrogate pair).
  const std::u16string_view units = u"Amostra;S\u00edlte\r\nP\U0001D4AB;1,5\r\n";
  const std::string utf8 = "Amostra;S\xC3\xADlte\r\nP\xF0\x9D\x92\xAB;1,5\r\n";
  for (const bool little : {true, false}) {
    for (const bool marked : {true, false}) {
      const std::string mark = marked ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
      const std::string bytes = mark + utf16(units, little);
      const TableText text = TableText::of(bytes);
      ASSERT_TRUE(text.ok()) << text.failure();
      EXPECT_EQ(text.text(), utf8);
      EXPECT_EQ(mark + bytes_in_form(text.text(), text.form()), bytes);
    }
  }
}

TEST(TextForm, EightBitTextIsItsOwnBytesWithoutTheMark) {
  const std::string bytes = "\xEF\xBB\xBFP1;45,7\r\n";
  const TableText text = TableText::of(bytes);
  EXPECT_EQ(text.text(), "P1;45,7\r\n");
  EXPECT_EQ(text.text().data(), bytes.data() + 3);  // a view, not a copy
  EXPECT_EQ(bytes_in_form(text.text(), text.form()), "P1;45,7\r\n");
}

TEST(TextForm, WhatCannotBeReadIsRefusedWithWhere) {
  const std::string odd = "\xFF\xFE" + utf16(u"P1;45", true) + "x";
  const std::string unpaired = "\xFF\xFE" + utf16(u"P1;", true) + utf16(u"\xDC00", true);
  const std::string utf32 = std::string("\xFF\xFE\0\0P\0\0\0", 8);
  EXPECT_EQ(TableText::of(odd).failure(), "not valid UTF-16: an odd number of bytes");
  EXPECT_EQ(TableText::of(unpaired).failure(),
            "not valid UTF-16: a surrogate without its pair at byte 9");
  EXPECT_EQ(TableText::of(utf32).failure(), "a UTF-32 file: save it as UTF-8 (or UTF-16)");
  EXPECT_TRUE(TableText::of(odd).text().empty());
}

}  // namespace
}  // namespace grainmap::table
