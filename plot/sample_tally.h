// The samples of one sample file as the plot shows them: how many each class has, and where
// they lie.
//
// Contract:
//  1. add_sample classifies the pair with classify_texture (its unknown-texture warning is
//     dropped) and counts it under its first class, or under kUnknownClass when no class holds
//     it.
//  2. A sample off the plane (sand or clay below 0 or above 100) is counted, never drawn.
//  3. Up to kEachSampleLimit (20 000) drawn samples, marks() gives one mark per sample at its
//     own position, with count 1, in file order, and cell 0. Beyond that samples are grouped:
//     one mark per class and grid cell, at the cell's centre, with its number of samples. The
//     grid is 0.1 % (cell centres at multiples of 0.1); where that gives more than kMostMarks
//     (40 000) marks, it is coarsened to 0.2, 0.5, 1 and then 2 %, which never gives more. So
//     the marks stay bounded however many samples there are; they are sorted by class, then
//     sand, then clay.
//  4. Memory grows with the number of samples only up to kEachSampleLimit; beyond it, with the
//     number of occupied 0.1 % cells, at most 1001 x 1001 per class, and a batch of keys not
//     yet counted (cell_counts.h: at most 4 MB).
//  5. count_bad_record counts a record the reader rejected; it is never drawn.
//  6. add_classified counts a sample whose classes the caller has decided already
//     (class_memberships' rows): the same as add_sample for the same pair.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plot/cell_counts.h"
#include "texture/class_table.h"
#include "texture/texture_label.h"

namespace grainmap::plot {

inline constexpr std::size_t kUnknownClass = kTextureClasses.size();
inline constexpr std::size_t kEachSampleLimit = 20'000;
inline constexpr std::size_t kMostMarks = 40'000;

struct Mark {
  float sand;
  float clay;
  std::uint64_t count;
  std::size_t class_index;  // kUnknownClass for unknown texture
};

struct Marks {
  std::vector<Mark> marks;
  float cell = 0.0f;  // the grid's cell size in %, 0 when each sample is its own mark
};

class SampleTally {
 public:
  void add_sample(float sand, float clay);
  void add_classified(float sand, float clay, ClassRows rows);
  void count_bad_record() { ++bad_records_; }

  std::uint64_t samples() const { return samples_; }
  std::uint64_t bad_records() const { return bad_records_; }
  std::uint64_t off_plane() const { return off_plane_; }
  std::uint64_t class_count(std::size_t class_index) const { return class_counts_[class_index]; }

  Marks marks() const;

 private:
  void group_samples();

  std::array<std::uint64_t, kUnknownClass + 1> class_counts_{};
  std::uint64_t samples_ = 0;
  std::uint64_t bad_records_ = 0;
  std::uint64_t off_plane_ = 0;
  bool grouped_ = false;
  std::vector<Mark> each_sample_;  // until grouped
  CellCounts cells_;               // 0.1 % cell key -> samples
};

// The index of the first class (in table order) that holds the point, kUnknownClass when none
// does.
std::size_t first_class_index(float sand, float clay);

}  // namespace grainmap::plot
