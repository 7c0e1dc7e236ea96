#include "plot/cell_counts.h"

#include <algorithm>
#include <array>

namespace grainmap::plot {
namespace {

constexpr int kDigitBits = 12;  // two passes sort keys below 2^24
constexpr std::uint32_t kDigitValues = std::uint32_t{1} << kDigitBits;

// Sorts keys below 2^24 by their two 12-bit digits, lowest first: linear in their number.
void sort_keys(std::vector<std::uint32_t>& keys) {
  std::vector<std::uint32_t> sorted(keys.size());
  for (int shift = 0; shift < 2 * kDigitBits; shift += kDigitBits) {
    std::array<std::size_t, kDigitValues + 1> starts{};
    for (const std::uint32_t key : keys) ++starts[((key >> shift) & (kDigitValues - 1)) + 1];
    for (std::size_t digit = 1; digit <= kDigitValues; ++digit) starts[digit] += starts[digit - 1];
    for (const std::uint32_t key : keys)
      sorted[starts[(key >> shift) & (kDigitValues - 1)]++] = key;
    keys.swap(sorted);
  }
}

}  // namespace

// Two runs of cells sorted by key as one, the counts of a key in both added.
template <typename Cells>
std::vector<typename Cells::value_type> merged_cells(const Cells& a, const Cells& b) {
  std::vector<typename Cells::value_type> merged;
  merged.reserve(a.size() + b.size());
  auto x = a.begin();
  auto y = b.begin();
  while (x != a.end() || y != b.end()) {
    if (y == b.end() || (x != a.end() && x->key < y->key)) {
      merged.push_back(*x++);
    } else if (x == a.end() || y->key < x->key) {
      merged.push_back(*y++);
    } else {
      merged.push_back({x->key, x->count + y->count});
      ++x;
      ++y;
    }
  }
  return merged;
}

void CellCounts::count_batch() const {
  if (!batch_.empty()) {
    sort_keys(batch_);
    std::vector<Cell> runs;
    for (std::size_t i = 0; i < batch_.size();) {
      std::size_t end = i;
      while (end < batch_.size() && batch_[end] == batch_[i]) ++end;
      runs.push_back({batch_[i], end - i});
      i = end;
    }
    cells_ = merged_cells(cells_, runs);
    batch_.clear();
  }
  if (!weighted_.empty()) {
    std::sort(weighted_.begin(), weighted_.end(),
              [](const Cell& a, const Cell& b) { return a.key < b.key; });
    // Keys may repeat among the weighted ones: merged one at a time into runs first.
    std::vector<Cell> runs;
    for (const Cell& cell : weighted_) {
      if (!runs.empty() && runs.back().key == cell.key) {
        runs.back().count += cell.count;
      } else {
        runs.push_back(cell);
      }
    }
    cells_ = merged_cells(cells_, runs);
    weighted_.clear();
  }
}

}  // namespace grainmap::plot
