// Counts of samples by grid cell, for the plot's tally of a large file: keys are gathered as
// they come and counted in batches, sorted, so that a million samples cost a few passes over
// memory rather than a million lookups in a table.
//
// Contract:
//  1. add(key) counts one sample in the key's cell; keys are below kKeyLimit (2^24).
//     add_count(key, count) counts `count` of them.
//  2. size() is the number of cells counted; for_each(visit) calls visit(key, count) once for
//     each, in the order of their keys.
//  3. Memory: the cells counted so far, and batches of at most kBatchKeys keys not yet counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace grainmap::plot {

class CellCounts {
 public:
  static constexpr std::uint32_t kKeyLimit = std::uint32_t{1} << 24;
  static constexpr std::size_t kBatchKeys = std::size_t{1} << 20;

  void add(std::uint32_t key) {
    if (batch_.size() == kBatchKeys) count_batch();
    batch_.push_back(key);
  }

  void add_count(std::uint32_t key, std::uint64_t count) {
    if (weighted_.size() == kBatchKeys) count_batch();
    weighted_.push_back({key, count});
  }

  std::size_t size() const {
    count_batch();
    return cells_.size();
  }

  template <typename Visit>
  void for_each(const Visit& visit) const {
    count_batch();
    for (const Cell& cell : cells_) visit(cell.key, cell.count);
  }

 private:
  struct Cell {
    std::uint32_t key;
    std::uint64_t count;
  };

  // Counts the batch into the cells: logically const, the counts do not change.
  void count_batch() const;

  mutable std::vector<std::uint32_t> batch_;
  mutable std::vector<Cell> weighted_;  // added with counts of their own
  mutable std::vector<Cell> cells_;     // sorted by key, each key once
};

}  // namespace grainmap::plot
