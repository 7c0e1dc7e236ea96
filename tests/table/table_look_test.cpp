// What a file looks like from its first bytes: a spreadsheet's table, said in plain words, or
// a sample file that grainmap reads as it is.
#include "table/table_look.h"

#include <gtest/gtest.h>

#include <string>

namespace grainmap::table {
namespace {

TEST(TableLook, TablesAndWhatTheyLookLike) {
  struct Case {
    std::string bytes;
    std::string description;
    // Separate from looking like a table: Site;Depth is recognised as one but can't be read,
    // having no sand column.
    bool readable;
    std::uint64_t first_line;
  };
  // Beside a semicolon or tab the comma is a decimal mark, as in 45,7; in Sample,Sand,Clay it
  // separates. The UTF-16 literal is split so that no escape swallows the digit after it, and its
  // length is given because it holds zero bytes: 2 for the mark and 2 for each of 6 characters
  // make 14.
  const Case cases[] = {
      {"Amostra;Areia (%);Argila (%)\r\nP1;45,7;34,0\r\n",
       "a header row, \";\" between values and decimal commas", true, 1},
      {"Sample,Sand,Clay\nA1,45.7,34.0\n", "a header row and \",\" between values", true, 1},
      {"\n\nSite\tSand\tClay\nA\t45.7\t34\n", "a header row and tabs between values", true, 3},
      {"45,7;34,0\n50,7;35,7\n", "\";\" between values and decimal commas", true, 1},
      {"45,7\t34,0\n", "tabs between values and decimal commas", true, 1},
      {"45.7;34.0\n", "\";\" between values", true, 1},
      {"Site;Depth\nA;10\n", "a header row and \";\" between values", false, 1},
      {std::string("\xFF\xFE"
                   "4\0"
                   "5\0"
                   ";\0"
                   "2\0"
                   "\r\0\n\0",
                   14),
       "a UTF-16 file and \";\" between values", true, 1},
  };
  for (const Case& c : cases) {
    const TableLook look = look_at_file(c.bytes);
    EXPECT_TRUE(look.looks_like_table) << c.bytes;
    EXPECT_EQ(look.description, c.description) << c.bytes;
    EXPECT_EQ(look.readable, c.readable) << c.bytes << look.unreadable_because;
    EXPECT_EQ(look.first_line, c.first_line) << c.bytes;
  }
  const TableLook lab = look_at_file("Amostra;Areia (%);Argila (%)\r\nP1;45,7;34,0\r\n");
  EXPECT_EQ(lab.columns,
            "sample id in column 1 \"Amostra\", sand in column 2 \"Areia (%)\", clay in column 3 "
            "\"Argila (%)\"");
  const TableLook site = look_at_file("Site;Depth\nA;10\n");
  // These 15 characters end with the blank after "column", so the rest of the message can change
  // without failing here.
  EXPECT_EQ(site.unreadable_because.substr(0, 15), "no sand column ");
}

TEST(TableLook, SampleFilesGrainmapReadsAreNoTables) {
  // Some are near twins of the tables above: 45.7,34.0 lacks the header row that Sample,Sand,Clay
  // has, and 45.7 tab 34.0 lacks the decimal commas of 45,7 tab 34,0.
  for (const std::string bytes :
       {"45.7 34.0\n50.7 35.7\n", "45.7,34.0\n", "45,27\n", "45.7\t34.0\n", "40 20 # plot 7\n",
        "# survey, 2024\n45 20\n", "abc 20\n", "", "\n\n", "Survey of 2024, spring\n"}) {
    const TableLook look = look_at_file(bytes);
    EXPECT_FALSE(look.looks_like_table) << bytes << ": " << look.description;
    EXPECT_TRUE(look.reasons.empty()) << bytes;
  }
}

TEST(TableLook, OnlyTheFirstBytesAreLookedAtAndACutLineIsLeftOut) {
  // A 22-byte header and 14-byte rows, repeated to at least twice the looked-at length so that the
  // text runs well past it.
  std::string bytes = "Amostra;Areia;Argila\r\n";
  while (bytes.size() < 2 * kLookedAtBytes) bytes += "P1;45,7;34,0\r\n";
  const TableLook look = look_at_file(bytes);
  EXPECT_TRUE(look.readable) << look.unreadable_because;
  EXPECT_EQ(look.description, "a header row, \";\" between values and decimal commas");
  // The header alone, cut in its middle: no whole line to look at.
  EXPECT_FALSE(look_at_file(std::string(kLookedAtBytes + 1, 'A')).looks_like_table);
}

}  // namespace
}  // namespace grainmap::table
