/*
 * Counts samples by their first class and turns those on the plane into marks to draw. The marks
 * are kept one by one up to kEachSampleLimit; the next one moves them into counts keyed by class
 * and finest grid cell, and from then on samples go straight into those counts. The switch is
 * never undone, and grouped_ tells which of the two stores is in use. marks() leaves both stores
 * as they are and merges cells in a copy when there are too many.
 */
#include "plot/sample_tally.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <span>
#include <string_view>
#include <tuple>

#include "texture/classify_texture.h"

namespace grainmap::plot {
namespace {

constexpr float kPlaneEnd = 100.0f;
constexpr std::uint64_t kFinestCellsPerPercent = 10;
// One cell more than 100 x 10, as 0 and 100 both have a cell of their own.
constexpr std::uint64_t kFinestCellsPerSide = 100 * kFinestCellsPerPercent + 1;
// Grid cells in units of the finest cell, finest first; the last gives at most
// 13 x 51 x 51 < kMostMarks marks, so the coarsening always ends.
constexpr std::array<std::uint64_t, 5> kCellWidths{1, 2, 5, 10, 20};
static_assert((kUnknownClass + 1) * kFinestCellsPerSide * kFinestCellsPerSide <=
              CellCounts::kKeyLimit);

// A NaN fails the comparisons, so it counts as off the plane and never reaches finest_cell.
bool on_plane(float sand, float clay) {
  return sand >= 0.0f && sand <= kPlaneEnd && clay >= 0.0f && clay <= kPlaneEnd;
}

// Rounds to the nearest cell centre: 100 gives cell 1000, the last of a side. The value must be on
// the plane, as a negative one would wrap in the unsigned result.
std::uint64_t finest_cell(float value) {
  return static_cast<std::uint64_t>(
      std::lround(value * static_cast<float>(kFinestCellsPerPercent)));
}

// Packs as digits to base 1001: class 2, sand cell 400 and clay cell 250 give (2 x 1001 + 400) x
// 1001 + 250 = 2404652. Unpacking reverses this only while both cells are at most 1000.
struct CellKey {
  std::size_t class_index;
  std::uint64_t sand_cell;
  std::uint64_t clay_cell;

  // Below 13 x 1001 x 1001 < 2^24, CellCounts' key limit.
  std::uint32_t packed() const {
    return static_cast<std::uint32_t>(
        (class_index * kFinestCellsPerSide + sand_cell) * kFinestCellsPerSide + clay_cell);
  }
  static CellKey unpacked(std::uint64_t key) {
    return {static_cast<std::size_t>(key / (kFinestCellsPerSide * kFinestCellsPerSide)),
            key / kFinestCellsPerSide % kFinestCellsPerSide, key % kFinestCellsPerSide};
  }
};

// The finest cells merged into cells `width` finest cells wide, centred on multiples of it.
CellCounts coarsened(const CellCounts& cells, std::uint64_t width) {
  CellCounts coarse;
  cells.for_each([&coarse, width](std::uint64_t key, std::uint64_t count) {
    const CellKey cell = CellKey::unpacked(key);
    // With width 5, cell 12 goes to 10 and cell 13 to 15. The results stay in finest cells, so the
    // same key layout holds them; as the widths divide 1000, none passes 1000.
    const CellKey merged{cell.class_index, (cell.sand_cell + width / 2) / width * width,
                         (cell.clay_cell + width / 2) / width * width};
    coarse.add_count(merged.packed(), count);
  });
  return coarse;
}

Mark mark_of_cell(std::uint64_t key, std::uint64_t count) {
  const CellKey cell = CellKey::unpacked(key);
  const auto percent = [](std::uint64_t finest) {
    return static_cast<float>(finest) / static_cast<float>(kFinestCellsPerPercent);
  };
  return {percent(cell.sand_cell), percent(cell.clay_cell), count, cell.class_index};
}

std::size_t first_class_of(ClassRows rows) {
  // No row: countr_zero gives the width of ClassRows, not kUnknownClass.
  return rows == 0 ? kUnknownClass : static_cast<std::size_t>(std::countr_zero(rows));
}

}  // namespace

std::size_t first_class_index(float sand, float clay) {
  return first_class_of(class_memberships(sand, clay));
}

void SampleTally::add_sample(float sand, float clay) {
  add_classified(sand, clay, class_memberships(sand, clay));
}

void SampleTally::add_classified(float sand, float clay, ClassRows rows) {
  ++samples_;
  const std::size_t class_index = first_class_of(rows);
  ++class_counts_[class_index];
  // Tested after the class is counted, so the class counts still add up to samples_.
  if (!on_plane(sand, clay)) {
    ++off_plane_;
    return;
  }
  if (!grouped_ && each_sample_.size() == kEachSampleLimit) group_samples();
  if (grouped_) {
    cells_.add(CellKey{class_index, finest_cell(sand), finest_cell(clay)}.packed());
  } else {
    each_sample_.push_back({sand, clay, 1, class_index});
  }
}

void SampleTally::group_samples() {
  for (const Mark& mark : each_sample_) {
    cells_.add(CellKey{mark.class_index, finest_cell(mark.sand), finest_cell(mark.clay)}.packed());
  }
  each_sample_ = {};
  grouped_ = true;
}

Marks SampleTally::marks() const {
  if (!grouped_) return {each_sample_, 0.0f};
  CellCounts cells = cells_;
  std::uint64_t width = kCellWidths.front();
  for (std::size_t i = 1; i < kCellWidths.size() && cells.size() > kMostMarks; ++i) {
    width = kCellWidths[i];
    // Starts from the finest cells each time: 5 is no multiple of 2, so merging merged cells could
    // round a sample into the wrong one.
    cells = coarsened(cells_, width);
  }
  Marks result{{}, static_cast<float>(width) / static_cast<float>(kFinestCellsPerPercent)};
  result.marks.reserve(cells.size());
  cells.for_each([&result](std::uint64_t key, std::uint64_t count) {
    result.marks.push_back(mark_of_cell(key, count));
  });
  // Makes the order of the marks independent of the order in which for_each visits the cells.
  std::sort(result.marks.begin(), result.marks.end(), [](const Mark& a, const Mark& b) {
    return std::tie(a.class_index, a.sand, a.clay) < std::tie(b.class_index, b.sand, b.clay);
  });
  return result;
}

}  // namespace grainmap::plot
