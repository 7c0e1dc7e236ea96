// The table grainmap-table writes: the table's own bytes with the classes in two more cells,
// in every dialect; the findings, each naming its line and column; grainmap.out for the same
// values, as grainmap's reader and classifier make it.
#include "table/classified_table.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "table/table_rows.h"
#include "tests/reader/memory_source.h"
#include "texture/classify_texture.h"
#include "texture/report_line.h"

namespace grainmap::table {
namespace {

std::vector<std::string> finding_lines(const ClassifiedTable& table) {
  std::vector<std::string> lines;
  for (const Finding& finding : table.findings) lines.push_back(finding_line("t.csv", finding));
  return lines;
}

TEST(ClassifiedTable, TheSameTableWithTwoCellsAddedInEveryDialect) {
  struct Case {
    std::string text;
    std::string written;
  };
  const Case cases[] = {
      // The laboratory's export: ';', decimal commas, CR LF, coarse and fine sand added.
      {"Amostra;Areia grossa (%);Areia fina (%);Limo (%);Argila (%)\r\n"
       "P1;20,4;25,3;20,3;34,0\r\n"
       "P5;30,0;15,0;28,0;27,0\r\n",
       "Amostra;Areia grossa (%);Areia fina (%);Limo (%);Argila (%);texture;texture_en\r\n"
       "P1;20,4;25,3;20,3;34,0;franco argiloso;clay loam\r\n"
       "P5;30,0;15,0;28,0;27,0;franco/franco limoso/franco argiloso;loam/silt loam/clay loam\r\n"},
      // English, ',' and points, LF, no line end after the last row.
      {"Sample,Sand (%),Clay (%)\nA1,45.7,34.0\nA2,-5,10",
       "Sample,Sand (%),Clay (%),texture,texture_en\nA1,45.7,34.0,franco argiloso,clay loam\n"
       "A2,-5,10,unknown texture,outside the triangle"},
      // Tabs; a label that the report cuts at 41 characters, here whole.
      {"id\tsand\tclay\r\nx\t37\t40\r\n",
       "id\tsand\tclay\ttexture\ttexture_en\r\n"
       "x\t37\t40\tfranco argilo limoso/franco argiloso/argilo limoso/argiloso\t"
       "silty clay loam/clay loam/silty clay/clay\r\n"},
      // Quoted names: the added cells quoted too; a quoted cell with the delimiter in it.
      {"\"site\",\"sand\",\"clay\"\n\"Alentejo, 1\",45.7,34.0\n",
       "\"site\",\"sand\",\"clay\",\"texture\",\"texture_en\"\n"
       "\"Alentejo, 1\",45.7,34.0,\"franco argiloso\",\"clay loam\"\n"},
      // A byte-order mark; a title row; a blank line and a row of empty cells; a short row.
      {"\xEF\xBB\xBFRelat\xC3\xB3rio\r\nAmostra;Areia;Argila;Obs\r\nP1;45,7;34,0\r\n\r\n;;;\r\nP2;"
       "40;20;ok\r\n",
       "\xEF\xBB\xBFRelat\xC3\xB3rio\r\nAmostra;Areia;Argila;Obs;texture;texture_en\r\n"
       "P1;45,7;34,0;;franco argiloso;clay loam\r\n\r\n;;;;;\r\nP2;40;20;ok;franco limoso;silt "
       "loam\r\n"},
      // Old Macintosh line ends; no header, two columns of numbers.
      {"45,7;34,0\r40;20\r",
       "45,7;34,0;franco argiloso;clay loam\r40;20;franco limoso;silt loam\r"},
      // A cell beyond the header that is blank: the row keeps it and is classified.
      {"Sand,Clay\n40,20,\n", "Sand,Clay,texture,texture_en\n40,20,,franco limoso,silt loam\n"},
  };
  for (const Case& c : cases) {
    const ClassifiedTable table = classified_table(c.text, {});
    ASSERT_TRUE(table.summary.opened.ok()) << table.summary.opened.message;
    EXPECT_EQ(table.table, c.written) << c.text;
    EXPECT_TRUE(table.findings.empty()) << c.text << finding_lines(table).front();
  }
}

TEST(ClassifiedTable, Utf16StaysUtf16) {
  const std::u16string_view text = u"Amostra;Areia;Argila\r\nP1;45,7;34,0\r\n";
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  const ClassifiedTable table = classified_table(bytes, {});
  ASSERT_TRUE(table.summary.opened.ok()) << table.summary.opened.message;
  const std::string_view added = ";texture;texture_en";
  std::string expected = "\xFF\xFE";
  const std::string header_end = "Amostra;Areia;Argila";
  const auto put = [&expected](std::string_view ascii) {
    for (const char c : ascii) {
      expected += c;
      expected += '\0';
    }
  };
  put(header_end);
  put(added);
  put("\r\nP1;45,7;34,0;franco argiloso;clay loam\r\n");
  EXPECT_EQ(table.table, expected);
}

TEST(ClassifiedTable, EveryBadCellIsNamedWithItsLineAndColumn) {
  const std::string text =
      "Amostra;Areia (%);Limo (%);Argila (%)\r\n"
      "P1;45,7;20,3;n.d.\r\n"
      "P2;;20;<2\r\n"
      "P3;45.7;20,3;34\r\n"
      "P4;45,7;-;34,0\r\n"
      "P5;45,7;20,3\r\n"
      "\"P6\r\nbis\";1e39;0;34\r\n"
      "P7;45,7;20,3;34,0;x\r\n"
      "P8;45,7;10;34,0\r\n";
  const ClassifiedTable table = classified_table(text, {});
  ASSERT_TRUE(table.summary.opened.ok()) << table.summary.opened.message;
  EXPECT_EQ(
      finding_lines(table),
      (std::vector<std::string>{
          "t.csv:2: error: column 4 \"Argila (%)\": \"n.d.\" is not a number: the row gets no "
          "class\n",
          "t.csv:3: error: column 2 \"Areia (%)\" is empty: the row gets no class\n",
          "t.csv:3: error: column 4 \"Argila (%)\": \"<2\" is not a number: the row gets no "
          "class\n",
          "t.csv:4: error: column 2 \"Areia (%)\": \"45.7\" has a decimal point, the table's "
          "numbers decimal commas: the row gets no class\n",
          "t.csv:5: warning: column 3 \"Limo (%)\": \"-\" is not a number: silt not read (the "
          "class is decided from sand and clay)\n",
          "t.csv:6: error: column 4 \"Argila (%)\" is missing (the row has 3 cells): the row "
          "gets no class\n",
          "t.csv:7: error: column 2 \"Areia (%)\": \"1e39\" is beyond the largest value "
          "grainmap stores: the row gets no class\n",
          "t.csv:9: error: the row has 5 cells, the header 4: the row gets no class\n",
          "t.csv:10: warning: sand, silt and clay add up to 89.7, not 100\n",
      }));
  EXPECT_EQ(table.summary.samples, 8u);
  EXPECT_EQ(table.summary.classified, 2u);  // P4 (without its silt) and P8
  EXPECT_EQ(table.summary.errors, 7u);
  EXPECT_EQ(table.summary.warnings, 2u);
  // A row without a class gets both cells empty.
  EXPECT_NE(table.table.find("P1;45,7;20,3;n.d.;;\r\n"), std::string::npos);
  EXPECT_NE(table.table.find("P5;45,7;20,3;;;\r\n"), std::string::npos);
  EXPECT_NE(table.table.find("P4;45,7;-;34,0;franco argiloso;clay loam\r\n"), std::string::npos);
}

TEST(ClassifiedTable, SumsFarFromAHundredSuggestTheUnits) {
  struct Case {
    std::string text;
    TableOptions options;
    std::vector<std::string> findings;
  };
  TableOptions grams;
  grams.units = Units::GramsPerKilogram;
  TableOptions fractions;
  fractions.units = Units::Fraction;
  const Case cases[] = {
      {"site,sand,silt,clay\nA,457,203,340\nB,45.7,20.3,34\n",
       {},
       {"t.csv:2: warning: sand, silt and clay add up to 1000, not 100: values in g/kg? (--units "
        "g/kg)\n"}},
      {"site,sand,silt,clay\nA,457,203,340\n", grams, {}},
      {"site,sand,silt,clay\nA,0.457,0.203,0.34\n",
       {},
       {"t.csv:2: warning: sand, silt and clay add up to 1, not 100: values as fractions? (--units "
        "fraction)\n"}},
      {"site,sand,silt,clay\nA,0.457,0.203,0.34\n", fractions, {}},
      // Within 1 of 100, exactly: 101 and 99 are, 101.0000001 is not (its floats add up to
      // less than 101).
      {"s,sand,silt,clay\nA,45.7,21.3,34\nB,45.7,19.3,34\nC,45.7,21.3000001,34\n",
       {},
       {"t.csv:4: warning: sand, silt and clay add up to 101.0000001, not 100\n"}},
      {"s,sand,clay\nA,457,340\nB,45,34\n",
       {},
       {"t.csv:2: warning: sand and clay add up to 797, more than 100: values in g/kg? (--units "
        "g/kg)\n"}},
      // A header that names other units than the values are read in.
      {"site,sand (g/kg),clay (g/kg)\nA,457,340\n", grams, {}},
      {"site,sand (g/kg),clay (g/kg)\nA,45.7,34\n",
       {},
       {"t.csv:1: warning: column 2 \"sand (g/kg)\" names g/kg, the values are read in percent: "
        "give --units g/kg\n"}},
      {"s,sand,clay\nA,0.457,0.34\nB,0.2,0\n",
       {},
       {"t.csv:1: warning: every row's sand and clay add up to 1 or less: values as fractions? "
        "(--units fraction)\n"}},
  };
  for (const Case& c : cases) {
    const ClassifiedTable table = classified_table(c.text, c.options);
    ASSERT_TRUE(table.summary.opened.ok()) << table.summary.opened.message;
    EXPECT_EQ(finding_lines(table), c.findings) << c.text;
  }
}

// Each value is the float grainmap stores for the same number written with a point; a sum or
// a value in other units, the float it stores for the exact result's decimal text.
TEST(ClassifiedTable, ValuesAreWhatGrainmapStores) {
  struct Case {
    std::string text;
    TableOptions options;
    std::string two_columns;  // the same values as grainmap reads them
  };
  TableOptions grams;
  grams.units = Units::GramsPerKilogram;
  TableOptions fractions;
  fractions.units = Units::Fraction;
  const Case cases[] = {
      {"a;areia;argila\nx;45,7;34,0\ny;0,35;1e-46\nz;4,57E+01;3,4028235E38\n",
       {},
       "45.7 34.0\n0.35 1e-46\n45.7 3.4028235e38\n"},
      // 0.1 + 0.2 is 0.3 exactly, not the sum of two floats; long digits added without rounding.
      {"a;areia grossa;areia fina;argila\nx;0,1;0,2;1\ny;12,345678901;33,3;27\nz;1e1;2,5e-1;0\n",
       {},
       "0.3 1\n45.645678901 27\n10.25 0\n"},
      {"a,sand,clay\nx,457,333\ny,1,16777217\n", grams, "45.7 33.3\n0.1 1677721.7\n"},
      {"a,coarse sand,fine sand,clay\nx,123,334,333\n", grams, "45.7 33.3\n"},
      {"a,sand,clay\nx,0.457,0.3333333333333\n", fractions, "45.7 33.33333333333\n"},
  };
  for (const Case& c : cases) {
    const TableText text = TableText::of(c.text);
    const OpenedTable opened = open_table(text, c.options);
    ASSERT_TRUE(opened.ok()) << opened.message;
    TableRows rows(text.text(), opened.layout);
    testing::MemorySource memory(c.two_columns);
    RecordReader reader(memory.source());
    while (const TableRow* row = rows.next()) {
      if (row->kind != RowKind::Sample) continue;
      const SampleRead read = read_sample(reader);
      ASSERT_TRUE(row->classified) << c.text;
      ASSERT_EQ(read.outcome.kind, ReadOutcome::Ok);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(row->sand),
                std::bit_cast<std::uint32_t>(read.pair.sand))
          << c.text << row->id;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(row->clay),
                std::bit_cast<std::uint32_t>(read.pair.clay))
          << c.text << row->id;
      EXPECT_EQ(row->classes, class_memberships(read.pair.sand, read.pair.clay));
    }
  }
}

TEST(ClassifiedTable, TheReportIsGrainmapsForTheSameValues) {
  const ClassifiedTable table = classified_table(
      "Amostra;Areia;Argila\nP1;45,7;34,0\nP2;n.d.;3\n\n;;\nP3;44;27\nP4;62;55\n", {});
  std::string expected;
  for (const auto& [sand, clay] :
       {std::pair{45.7f, 34.0f}, {0.0f, 0.0f}, {44.0f, 27.0f}, {62.0f, 55.0f}}) {
    if (sand == 0.0f) {
      expected += kErrorLine;
      continue;
    }
    std::array<char, kLongestReportLine> line{};
    const char* end = put_report_line(
        line.data(), sand, clay, classify_texture(sand, clay, RecordSink([](std::string_view) {})));
    expected.append(line.data(), static_cast<std::size_t>(end - line.data()));
  }
  EXPECT_EQ(table.report, expected);
  EXPECT_TRUE(table.report.ends_with("  62.0  55.0 unknown texture\r\n"));
}

TEST(ClassifiedTable, AnUnreadableTableWritesNothing) {
  std::string written;
  const auto to_table = [&written](std::string_view piece) { written += piece; };
  const auto ignore = [](std::string_view) {};
  const auto ignore_finding = [](const Finding&) {};
  const TableSummary summary =
      write_classified_table("Amostra;Limo\nP1;3\n", {}, {to_table, ignore, ignore_finding, true});
  EXPECT_EQ(summary.opened.failure, LayoutFailure::NoSand);
  EXPECT_EQ(written, "");
}

}  // namespace
}  // namespace grainmap::table
