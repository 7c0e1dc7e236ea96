// Cell counts against a map of the same keys, across batches and with counts of their own.
#include "plot/cell_counts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace grainmap::plot {
namespace {

TEST(CellCounts, CountsEveryKeyOnceInKeyOrder) {
  std::mt19937 random(7);
  // Few keys repeated often, and keys over the whole range; more than a batch of them.
  std::uniform_int_distribution<std::uint32_t> few(0, 999);
  std::uniform_int_distribution<std::uint32_t> any(0, CellCounts::kKeyLimit - 1);
  CellCounts counts;
  std::map<std::uint32_t, std::uint64_t> expected;
  for (std::size_t i = 0; i < CellCounts::kBatchKeys + CellCounts::kBatchKeys / 4; ++i) {
    const std::uint32_t key = i % 3 == 0 ? any(random) : few(random);
    counts.add(key);
    ++expected[key];
    if (i % 100'000 == 0) {
      counts.add_count(key, 5);
      expected[key] += 5;
      EXPECT_EQ(counts.size(), expected.size());  // a look between batches changes nothing
    }
  }
  using Counted = std::vector<std::pair<std::uint32_t, std::uint64_t>>;
  Counted seen;
  counts.for_each(
      [&seen](std::uint32_t key, std::uint64_t count) { seen.emplace_back(key, count); });
  EXPECT_EQ(seen, Counted(expected.begin(), expected.end()));
  EXPECT_EQ(counts.size(), expected.size());
}

TEST(CellCounts, NothingCounted) {
  const CellCounts counts;
  EXPECT_EQ(counts.size(), 0u);
  counts.for_each([](std::uint32_t, std::uint64_t) { ADD_FAILURE(); });
}

}  // namespace
}  // namespace grainmap::plot
