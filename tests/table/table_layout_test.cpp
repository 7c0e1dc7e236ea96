// A table's dialect, header row and columns, found as a new user's files need them, and every
// failure said with the header's columns.
#include "table/table_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace grainmap::table {
namespace {

// The TableText is a temporary that is gone when this returns, so what the tests read from the
// result (names, message, offsets, line numbers) must not point into it.
OpenedTable opened(const std::string& text, const TableOptions& options = {}) {
  return open_table(TableText::of(text), options);
}

// Delimiter and decimal mark are found separately: a ';' table may have points or commas, and a
// table with no mark in its numbers gets Point.
TEST(TableLayout, DialectsFoundFromTheHeaderAndTheNumbers) {
  struct Case {
    std::string text;
    char delimiter;
    DecimalMark decimal;
  };
  // In the case with grain sizes in its names, the header has three ';' and three ',' as well, so
  // counting the two characters alone would not settle the delimiter. Its first data row,
  // 20;25;34, has no decimal mark, and only 25,5 in the next row makes it Comma. In the quoted
  // table the comma is both delimiter and decimal mark, kept apart by the quotation marks.
  const Case cases[] = {
      {"Amostra;Areia (%);Argila (%)\r\nP1;45,7;34,0\r\n", ';', DecimalMark::Comma},
      {"Amostra;Areia;Argila\nP1;45.7;34.0\n", ';', DecimalMark::Point},
      {"Sample,Sand,Clay\nP1,45.7,34.0\n", ',', DecimalMark::Point},
      {"Sample\tSand\tClay\nP1\t45,7\t34\n", '\t', DecimalMark::Comma},
      // Commas in the names of a ';' table, the decimal mark from the first cell that has one.
      {"Amostra;Areia grossa (2-0,2 mm);Areia fina (0,2-0,02 "
       "mm);Argila\nP1;20;25;34\nP2;20;25,5;34\n",
       ';', DecimalMark::Comma},
      {"\"Sample\",\"Sand\",\"Clay\"\n\"P1\",\"45,7\",\"34,0\"\n", ',', DecimalMark::Comma},
      {"Sample;Sand;Clay\nP1;45;34\n", ';', DecimalMark::Point},  // no mark anywhere
  };
  for (const Case& c : cases) {
    const OpenedTable table = opened(c.text);
    ASSERT_TRUE(table.ok()) << table.message;
    EXPECT_EQ(table.layout.delimiter, c.delimiter) << c.text;
    EXPECT_EQ(table.layout.decimal, c.decimal) << c.text;
  }
  // Options given by the caller replace the search: with ',' as delimiter the ';' is an ordinary
  // character, and the first name is "Amostra;lab".
  TableOptions options;
  options.delimiter = ',';
  options.decimal = DecimalMark::Point;
  const OpenedTable given = opened("Amostra;lab,Areia,Argila\nP1;a,45,34\n", options);
  ASSERT_TRUE(given.ok()) << given.message;
  EXPECT_EQ(given.layout.names, (std::vector<std::string>{"Amostra;lab", "Areia", "Argila"}));
}

// columns_taken puts the chosen columns into words, so one comparison checks number, name and role
// together. Columns are counted from 1.
TEST(TableLayout, ColumnsByTheirNames) {
  const OpenedTable lab = opened(
      "Amostra;Areia grossa (%);Areia fina (%);Limo (%);Argila (%)\r\nP1;20,4;25,3;20,3;34,0\r\n");
  ASSERT_TRUE(lab.ok()) << lab.message;
  EXPECT_EQ(columns_taken(lab.layout),
            "sample id in column 1 \"Amostra\", sand added from column 2 \"Areia grossa (%)\" and "
            "column 3 \"Areia fina (%)\", silt in column 4 \"Limo (%)\", clay in column 5 "
            "\"Argila (%)\"");
  // The id is the first column that holds no value when none is named so.
  const OpenedTable english = opened("Depth,Clay (%),Sand (%),Site\n0-20,34,45,A\n");
  // Clay stands before sand here, so the columns have to follow the names and not the usual order.
  ASSERT_TRUE(english.ok()) << english.message;
  EXPECT_EQ(columns_taken(english.layout),
            "sample id in column 1 \"Depth\", sand in column 3 \"Sand (%)\", clay in column 2 "
            "\"Clay (%)\"");
  // Both columns hold values, so none is left for the id. The table still opens, with kNoColumn in
  // place of an id.
  const OpenedTable values_only = opened("sand;clay\n45;34\n");
  ASSERT_TRUE(values_only.ok());
  EXPECT_EQ(values_only.layout.id, kNoColumn);
}

// Title rows may have delimiters of their own, as "2024;;" does, so having several cells does not
// make a row the header.
TEST(TableLayout, TitleRowsBeforeTheHeaderAndTablesWithoutOne) {
  const std::string titled =
      "Laborat\xC3\xB3rio de Solos\r\nRelat\xC3\xB3rio "
      "2024;;\r\n\r\nAmostra;Areia;Argila\r\nP1;45,7;34\r\n";
  const OpenedTable table = opened(titled);
  ASSERT_TRUE(table.ok()) << table.message;
  EXPECT_EQ(table.layout.header_line, 4u);
  // header_begin is an offset in bytes: each accented letter in the titles takes two bytes in
  // UTF-8, and substr counts the same way.
  EXPECT_EQ(titled.substr(table.layout.header_begin, 7), "Amostra");
  EXPECT_EQ(table.layout.data_line, 5u);

  // Without a header: two columns of numbers are sand and clay, as in a sample file; the
  // others are named by number.
  const OpenedTable pairs = opened("45,7;34,0\r\n50,7;35,7\r\n");
  ASSERT_TRUE(pairs.ok()) << pairs.message;
  EXPECT_FALSE(pairs.layout.has_header);
  EXPECT_EQ(pairs.layout.decimal, DecimalMark::Comma);
  EXPECT_EQ(columns_taken(pairs.layout), "sand in column 1, clay in column 2");
  // With three columns, text in the first and numbers in the other two, the text is the id and the
  // numbers are sand and clay in that order.
  const OpenedTable ids = opened("P1;45,7;34,0\r\n");
  ASSERT_TRUE(ids.ok()) << ids.message;
  EXPECT_EQ(columns_taken(ids.layout), "sample id in column 1, sand in column 2, clay in column 3");
  // Three columns of numbers after the id could be read in more than one way, so sand and clay are
  // given by number; the id is still found without an option.
  TableOptions by_number;
  by_number.sand = column_choice("2");
  by_number.clay = column_choice("4");
  const OpenedTable chosen = opened("P1;45,7;20,3;34,0\r\n", by_number);
  ASSERT_TRUE(chosen.ok()) << chosen.message;
  EXPECT_EQ(columns_taken(chosen.layout),
            "sample id in column 1, sand in column 2, clay in column 4");
}

// The abbreviations AT, AG and AF are taken as sand columns because the options say so. A name may
// be given as the header writes it or as its key, and a number picks the column directly.
TEST(TableLayout, OptionsNameColumnsByNameOrNumber) {
  const std::string text = "ID;AT (%);AG;AF;Silte;Arg. (%);Argila total\nP1;45;20;25;20;34;34\n";
  TableOptions options;
  options.sand = column_choice("AT (%)");
  options.clay = column_choice("arg");  // name_key: "Arg. (%)"
  options.silt = column_choice("5");
  const OpenedTable table = opened(text, options);
  ASSERT_TRUE(table.ok()) << table.message;
  EXPECT_EQ(table.layout.sand, 2u);
  // "arg" has to match the whole key of column 6, and so does not run into "Argila total" in
  // column 7.
  EXPECT_EQ(table.layout.clay, 6u);
  EXPECT_EQ(table.layout.silt, 5u);
  EXPECT_EQ(table.layout.id, 1u);
  // Coarse and fine sand given together replace a single sand column, and sand_is_sum() tells the
  // two layouts apart.
  TableOptions sum;
  sum.coarse_sand = column_choice("AG");
  sum.fine_sand = column_choice("AF");
  sum.clay = column_choice("7");
  const OpenedTable added = opened(text, sum);
  ASSERT_TRUE(added.ok()) << added.message;
  EXPECT_TRUE(added.layout.sand_is_sum());
  EXPECT_EQ(added.layout.clay, 7u);
}

// The message is what the user acts on: it lists the columns that are there and, where an option
// would help, names that option. It is compared in full along with the failure kind.
TEST(TableLayout, FailuresListTheHeadersColumns) {
  struct Case {
    std::string text;
    TableOptions options;
    LayoutFailure failure;
    std::string message;
  };
  TableOptions clay_nine;
  clay_nine.clay = column_choice("9");
  TableOptions no_such_name;
  no_such_name.clay = column_choice("Clay %");
  // One column is given by number and the other by name, and both lead to column 2, so the clash
  // shows only after the choices have been looked up in the header.
  TableOptions twice;
  twice.sand = column_choice("2");
  twice.clay = column_choice("Areia");
  TableOptions coarse_alone;
  coarse_alone.coarse_sand = column_choice("2");
  TableOptions both;
  both.sand = column_choice("2");
  both.coarse_sand = column_choice("2");
  both.fine_sand = column_choice("3");
  // Used on a table without a header row, where no name can match and only numbers can choose a
  // column.
  TableOptions by_name;
  by_name.sand = column_choice("Areia");
  // Several cases have a header and no data rows, as column failures are found from the header
  // alone. Rows that hold only blanks and delimiters count as blank, so ";;" gives the same
  // message as an empty text. The UTF-32 text needs its length of 8, or the string would end at
  // its first zero byte; its first two bytes are also the UTF-16 mark, and the two zeros after
  // them make the difference.
  const Case cases[] = {
      {"Amostra;Limo;Argila\nP1;20;34\n",
       {},
       LayoutFailure::NoSand,
       "no sand column (areia, sand; or areia grossa and areia fina): the header row (line 1) has "
       "the columns 1 \"Amostra\", 2 \"Limo\", 3 \"Argila\"; name it with --sand"},
      {"Amostra;Areia\nP1;45\n",
       {},
       LayoutFailure::NoClay,
       "no clay column (argila, clay): the header row (line 1) has the columns 1 \"Amostra\", 2 "
       "\"Areia\"; name it with --clay"},
      {"Amostra;Areia;Sand (%);Argila\n",
       {},
       LayoutFailure::TwoCandidates,
       "more than one sand column: 2 \"Areia\" and 3 \"Sand (%)\"; choose one with --sand"},
      {"Amostra;Areia;Areia grossa;Areia fina;Argila\n",
       {},
       LayoutFailure::TwoCandidates,
       "sand is both in column 2 \"Areia\" and in 3 \"Areia grossa\" and 4 \"Areia fina\": choose "
       "with --sand, or with --coarse-sand and --fine-sand"},
      {"Amostra;Areia grossa;Argila\n",
       {},
       LayoutFailure::NoSand,
       "coarse sand in column 2 \"Areia grossa\" but no fine sand column to add to it: the header "
       "row (line 1) has the columns 1 \"Amostra\", 2 \"Areia grossa\", 3 \"Argila\"; name it with "
       "--fine-sand"},
      {"Amostra;Areia;Argila;Clay\n",
       {},
       LayoutFailure::TwoCandidates,
       "more than one clay column: 3 \"Argila\" and 4 \"Clay\"; choose one with --clay"},
      {"Amostra;Areia;Argila\n", clay_nine, LayoutFailure::NoSuchColumn,
       "--clay 9: there is no such column: the header row (line 1) has the columns 1 "
       "\"Amostra\", 2 \"Areia\", 3 \"Argila\""},
      {"Amostra;Areia;Argila\n", no_such_name, LayoutFailure::NoSuchColumn,
       "--clay: no column is named \"Clay %\": the header row (line 1) has the columns 1 "
       "\"Amostra\", 2 \"Areia\", 3 \"Argila\""},
      {"Amostra;Areia;Argila\n", twice, LayoutFailure::BadOptions,
       "column 2 is given as sand and as clay"},
      {"Amostra;AG;Argila\n", coarse_alone, LayoutFailure::BadOptions,
       "coarse sand and fine sand are added: give both (--coarse-sand, --fine-sand)"},
      {"Amostra;AG;AF;Argila\n", both, LayoutFailure::BadOptions,
       "sand is given both as one column (--sand) and as coarse and fine sand"},
      {"P1;45;20;34\n",
       {},
       LayoutFailure::NoSand,
       "the table has no header row; its first row (line 1) has 4 columns: name the sand and "
       "clay columns by number (--sand N --clay N)"},
      {"45;34\n", by_name, LayoutFailure::BadOptions,
       "--sand \"Areia\": the table has no header row; its first row (line 1) has 2 columns, and "
       "its columns are named by number"},
      {"\n \r\n;;\n", {}, LayoutFailure::Empty, "no table: every line is blank"},
      {"45.7 34.0\n40 20\n",
       {},
       LayoutFailure::NoDelimiter,
       "line 1, \"45.7 34.0\", has no \";\", \",\" or tab between cells: one column is no table "
       "(a sample file of values between blanks is grainmap's to read)"},
      {"", {}, LayoutFailure::Empty, "no table: every line is blank"},
      {std::string("\xFF\xFE\0\0A\0\0\0", 8),
       {},
       LayoutFailure::Unreadable,
       "a UTF-32 file: save it as UTF-8 (or UTF-16)"},
  };
  // The options matter only in the cases that set them; the others pass {} and leave everything to
  // the search.
  for (const Case& c : cases) {
    const OpenedTable table = opened(c.text, c.options);
    EXPECT_EQ(table.failure, c.failure) << c.text;
    EXPECT_EQ(table.message, c.message) << c.text;
  }
}

// A caller offers the columns of a table it could not read to choose from: the row of names
// the message lists is kept as the header, and a first row of numbers is not one.
TEST(TableLayout, AFailureKeepsTheRowItsMessageIsAbout) {
  // width counts the columns of the row the message is about, and is set even when that row is no
  // header and names stays empty.
  struct Case {
    std::string text;
    LayoutFailure failure;
    bool has_header;
    std::vector<std::string> names;
    std::size_t width;
  };
  // The second case starts with a blank line and has quoted names: the header is still found, and
  // its names are kept without their quotation marks.
  const Case cases[] = {
      {"Amostra;Grossa;Fina;Argila\r\nP1;20,4;25,3;34,0\r\n",
       LayoutFailure::NoSand,
       true,
       {"Amostra", "Grossa", "Fina", "Argila"},
       4},
      {"\n\"Sample\",\"Sand\"\nP1,45\n", LayoutFailure::NoClay, true, {"Sample", "Sand"}, 2},
      {"Sand,Clay,Argila\n40,20,20\n",
       LayoutFailure::TwoCandidates,
       true,
       {"Sand", "Clay", "Argila"},
       3},
      {"P1;45;20;34\n", LayoutFailure::NoSand, false, {}, 4},
  };
  for (const Case& c : cases) {
    const OpenedTable table = opened(c.text);
    EXPECT_EQ(table.failure, c.failure) << c.text;
    EXPECT_EQ(table.layout.has_header, c.has_header) << c.text;
    EXPECT_EQ(table.layout.names, c.names) << c.text;
    EXPECT_EQ(table.layout.width, c.width) << c.text;
    // The expected delimiter is read off the text itself: these tables hold either ';' or ',' as
    // delimiter, and one with a ';' anywhere is a ';' table even when its numbers have decimal
    // commas.
    EXPECT_EQ(table.layout.delimiter, c.text.find(';') != std::string::npos ? ';' : ',');
    // Column numbers start at 1 and names at index 0, so column 2 is names[1]. has_header is asked
    // first because names is empty without a header, and names[1] would read past its end.
    EXPECT_EQ(table.layout.column_words(2),
              c.has_header ? "column 2 \"" + c.names[1] + "\"" : "column 2");
  }
}

// All digits is not quite enough: "0" is no column, as they count from 1, and "03" with its
// leading zero is taken as a name too.
TEST(TableLayout, ColumnChoicesAreNumbersOnlyWhenAllDigits) {
  EXPECT_EQ(column_choice("3").number, 3u);
  EXPECT_EQ(column_choice("12").number, 12u);
  for (const std::string_view name : {"03", "0", "3a", "-1", " 3", "Areia"}) {
    const ColumnChoice choice = column_choice(name);
    // kNoColumn in number marks a choice made by name. The name is kept exactly as given, so " 3"
    // keeps its blank.
    EXPECT_EQ(choice.number, kNoColumn) << name;
    EXPECT_EQ(choice.name, name);
  }
}

}  // namespace
}  // namespace grainmap::table
