#include "check/decimal_comma.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "check/shown_text.h"

namespace grainmap::check {
namespace {

TEST(DecimalComma, OnlyACommaWithADigitOnEitherSideCounts) {
  struct Case {
    std::string line;
    std::optional<std::size_t> at;
  };
  const Case cases[] = {
      {"40,5 20,1", 2},
      {"1,000 20", 1},   // a thousands separator reads as two values too
      {"40 20 3,5", 7},  // also in the part of the line that is never read
      {"40, 5 20", std::nullopt},
      {"40 ,5", std::nullopt},
      {"40,,5", std::nullopt},
      {",5 20", std::nullopt},
      {"40 20,", std::nullopt},
      {"a,5 b,c", std::nullopt},
      {"40.5 20.1", std::nullopt},
      {"", std::nullopt},
      {",", std::nullopt},
      {"4,,5 6,7", 6},  // the first that counts
  };
  for (const Case& c : cases) EXPECT_EQ(decimal_comma_at(c.line), c.at) << c.line;
}

TEST(DecimalComma, TheShownPartOfALineAlwaysHoldsTheComma) {
  // Near the start: the line from its start.
  EXPECT_EQ(shown_from("40,5 20", 2), 0u);
  const std::size_t last_at_start = kShownLineLimit - 2;  // its digit after it is the last shown
  EXPECT_EQ(shown_from(std::string(last_at_start - 1, ' ') + "4,5", last_at_start), 0u);
  // Far into the line: from the word that holds it.
  const std::string far = "40 20" + std::string(100, ' ') + "3,5";
  EXPECT_EQ(shown_from(far, far.find(',')), far.find('3'));
  EXPECT_EQ(quoted_line(far, shown_from(far, far.find(','))), R"(..."3,5")");
  // A word too long to show from its start: just the bytes up to the digit after the comma.
  const std::string word = std::string(200, '1') + ",5";
  const std::size_t from = shown_from(word, 200);
  EXPECT_EQ(from, 200 + 2 - kShownLineLimit);
  EXPECT_TRUE(quoted_line(word, from).ends_with("1,5\"")) << quoted_line(word, from);
}

}  // namespace
}  // namespace grainmap::check
