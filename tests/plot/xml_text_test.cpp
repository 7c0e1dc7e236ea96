#include "plot/xml_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace grainmap::plot {
namespace {

struct XmlCase {
  std::string_view text;
  std::string_view expected;
};

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  const XmlCase cases[] = {
      {"samples.txt", "samples.txt"},
      {"a&b<c>\"d\"'e'", "a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"},
      {"&amp;", "&amp;amp;"},
      {"solo\xC3\xA9.txt", "solo\xC3\xA9.txt"},                            // é kept
      {"\xE2\x82\xAC \xF0\x9F\x8C\xB1", "\xE2\x82\xAC \xF0\x9F\x8C\xB1"},  // 3- and 4-byte forms
      {"tab\there\nand\rcr", "tab\there\nand\rcr"},
      {std::string_view("a\0b", 3),
       "a\xEF\xBF\xBD"
       "b"},
      {"\x1B[31mred", "\xEF\xBF\xBD[31mred"},                    // a terminal escape
      {"\xFF\xFE", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // bytes of no UTF-8 form
      {"\xC3", "\xEF\xBF\xBD"},                                  // cut short at the end
      {"\xC3(", "\xEF\xBF\xBD("},                                // cut short by an ASCII byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"\xEF\xBF\xBE", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // U+FFFE
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // above U+10FFFF
  };
  for (const XmlCase& c : cases) {
    std::string out = "kept:";
    append_xml_text(out, c.text);
    EXPECT_EQ(out, "kept:" + std::string(c.expected)) << "text: " << c.text;
  }
}

}  // namespace
}  // namespace grainmap::plot
