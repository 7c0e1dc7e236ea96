#include "check/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace grainmap::check {
namespace {

TEST(ShownText, EveryByteShowsOnOneLine) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"40 20", R"("40 20")"},
      {"", R"("")"},
      {"say \"40\" \\ 20", R"("say \"40\" \\ 20")"},
      {"40\t20\r", R"("40\t20\r")"},  // a CR left in the line by CR CR LF
      {"\x1a", R"("\x1a")"},          // Ctrl-Z
      {"\xef\xbb\xbf"
       "40 20",
       R"("\xef\xbb\xbf40 20")"},  // a byte-order mark
      {std::string("4\0"
                   "0",
                   3),
       R"("4\x000")"},
      {"\x7f~ ", "\"\\x7f~ \""},
      {"\n", R"("\x0a")"},
  };
  for (const Case& c : cases) EXPECT_EQ(quoted_line(c.text), c.shown) << c.shown;
}

TEST(ShownText, ALongLineIsCutAndTheDotsStandOutsideTheMarks) {
  const std::string line = std::string(kShownLineLimit, 'a') + "bc";
  EXPECT_EQ(quoted_line(line), "\"" + std::string(kShownLineLimit, 'a') + "\"...");
  EXPECT_EQ(quoted_line(line.substr(0, kShownLineLimit)),
            "\"" + std::string(kShownLineLimit, 'a') + "\"");  // just fits: no dots
  EXPECT_EQ(quoted_line("one two three", 4, 3), R"(..."two"...)");
  EXPECT_EQ(quoted_line("one two", 4), R"(..."two")");
  EXPECT_EQ(quoted_line("one", 9), R"(..."")");
  // The limit counts bytes of the line, not of their escapes.
  EXPECT_EQ(quoted_line("\t\t\t", 0, 2), R"("\t\t"...)");
}

TEST(ShownText, ConcatenatedJoinsItsParts) {
  EXPECT_EQ(concatenated({}), "");
  EXPECT_EQ(concatenated({"f", ":", "12", ": ", "", "x"}), "f:12: x");
}

}  // namespace
}  // namespace grainmap::check
