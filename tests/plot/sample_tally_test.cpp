/*
 * Checks how samples get their class and become marks as their number grows. Up to
 * kEachSampleLimit drawn samples keep a mark each; beyond that, marks gather samples by 0.1 cells,
 * and by wider ones where kMostMarks would be exceeded. Merging must lose nothing, so the counts
 * of the marks are added up and compared with samples().
 */
#include "plot/sample_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>

#include "tests/support/class_rows.h"

namespace grainmap::plot {
namespace {

using namespace grainmap::testing;  // the class rows

// std::accumulate adds in the type of its start value, so a plain 0 would sum in int.
std::uint64_t total_count(const Marks& marks) {
  return std::accumulate(marks.marks.begin(), marks.marks.end(), std::uint64_t{0},
                         [](std::uint64_t sum, const Mark& mark) { return sum + mark.count; });
}

TEST(SampleTally, FirstClassIsTheFirstNameOfTheLabel) {
  struct Case {
    float sand;
    float clay;
    std::size_t first;
  };
  const Case cases[] = {
      {60, 18, kFranco},        // "/franco" alone, a prefix of other names
      {64, 8, kFrancoArenoso},  // "/franco arenoso/franco/franco limoso"
      {45, 27, kFranco},        // "/franco/franco limoso/franco argiloso"
      {21, 12, kLimoso},        // "/limoso/franco limoso"
      {40, 20, kFrancoLimoso}, {100, 0, kArenoso},      {0, 100, kArgiloso},
      {60, 60, kUnknownClass}, {-5, 10, kUnknownClass}, {27, 0.00001f, kUnknownClass},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first_class_index(c.sand, c.clay), c.first) << c.sand << " " << c.clay;
  }
}

TEST(SampleTally, CountsPerClassAndKeepsEachSampleUpToTheLimit) {
  SampleTally tally;
  tally.add_sample(40.04f, 20.0f);
  tally.add_sample(60, 60);
  tally.add_sample(-5, 10);   // off the plane: counted, not drawn
  tally.add_sample(40, 120);  // off the plane too
  tally.count_bad_record();
  EXPECT_EQ(tally.samples(), 4u);
  EXPECT_EQ(tally.bad_records(), 1u);
  EXPECT_EQ(tally.off_plane(), 2u);
  EXPECT_EQ(tally.class_count(kFrancoLimoso), 1u);
  // The sample at 60, 60 and both off the plane; the bad record belongs to no class.
  EXPECT_EQ(tally.class_count(kUnknownClass), 3u);
  const Marks marks = tally.marks();
  EXPECT_EQ(marks.cell, 0.0f);
  ASSERT_EQ(marks.marks.size(), 2u);
  EXPECT_EQ(marks.marks[0].sand, 40.04f);  // its own position, not a cell's
  EXPECT_EQ(marks.marks[0].class_index, kFrancoLimoso);
  EXPECT_EQ(marks.marks[1].class_index, kUnknownClass);

  // Starts at 2 for the two marks already there. The two samples off the plane don't use up the
  // limit, and equal positions are not merged yet.
  for (std::size_t i = 2; i < kEachSampleLimit; ++i) tally.add_sample(24, 6);
  EXPECT_EQ(tally.marks().marks.size(), kEachSampleLimit);
}

TEST(SampleTally, AboveTheLimitSamplesAtOnePositionAreOneMark) {
  SampleTally tally;
  // The <= adds one sample more than the limit, which switches marks() to cells.
  for (std::size_t i = 0; i <= kEachSampleLimit; ++i) tally.add_sample(24, 6);
  // In tenths 240.4 and 59.6, which round to 240 and 60, the cell of 24, 6; the 24.06 below rounds
  // to 241.
  tally.add_sample(24.04f, 5.96f);  // the same 0.1 % cell
  tally.add_sample(24.06f, 6.0f);   // the next one
  tally.add_sample(60, 60);
  const Marks marks = tally.marks();
  EXPECT_FLOAT_EQ(marks.cell, 0.1f);
  ASSERT_EQ(marks.marks.size(), 3u);
  EXPECT_EQ(marks.marks[0].count, kEachSampleLimit + 2);
  EXPECT_FLOAT_EQ(marks.marks[0].sand, 24.0f);
  EXPECT_FLOAT_EQ(marks.marks[1].sand, 24.1f);
  EXPECT_EQ(marks.marks[2].class_index, kUnknownClass);
  EXPECT_EQ(total_count(marks), tally.samples());
}

TEST(SampleTally, TooManyPositionsCoarsenTheGridUntilTheMarksAreBounded) {
  // Every 0.1 % position of the square once: about a million cells.
  SampleTally tally;
  for (int sand = 0; sand <= 1000; ++sand) {
    for (int clay = 0; clay <= 1000; ++clay) {
      tally.add_sample(static_cast<float>(sand) / 10.0f, static_cast<float>(clay) / 10.0f);
    }
  }
  // The loops added 1001 * 1001 = 1,002,001 samples, none of them off the plane, so the counts
  // must add up to samples().
  const Marks marks = tally.marks();
  EXPECT_GT(marks.cell, 0.1f);
  EXPECT_LE(marks.marks.size(), kMostMarks);
  EXPECT_EQ(total_count(marks), tally.samples());
  for (const Mark& mark : marks.marks) {
    // Positions now come from cells, which must not carry a mark past the edge. ASSERT stops at
    // the first bad mark instead of reporting each one.
    ASSERT_GE(mark.sand, 0.0f);
    ASSERT_LE(mark.sand, 100.0f);
    ASSERT_GE(mark.clay, 0.0f);
    ASSERT_LE(mark.clay, 100.0f);
  }
}

}  // namespace
}  // namespace grainmap::plot
