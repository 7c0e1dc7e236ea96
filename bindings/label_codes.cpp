#include "bindings/label_codes.h"

#include <algorithm>
#include <atomic>

namespace grainmap::bindings {
namespace {

using RowSetFlags = std::array<bool, kRowSets>;

// Each thread marks what it sees in a table of its own and then sets the shared flags it
// found: one store per set of classes and thread, not one per point.
RowSetFlags rows_that_occur(const ClassRows* rows, std::size_t count) {
  std::array<std::atomic<bool>, kRowSets> seen{};
  share_among_threads(count, [&](std::size_t begin, std::size_t end) {
    RowSetFlags here{};
    for (std::size_t i = begin; i < end; ++i) here[rows[i]] = true;
    for (std::size_t set = 0; set < kRowSets; ++set) {
      if (here[set]) seen[set].store(true, std::memory_order_relaxed);
    }
  });
  RowSetFlags occur{};
  for (std::size_t set = 0; set < kRowSets; ++set) occur[set] = seen[set].load();
  return occur;
}

}  // namespace

LabelCodes label_codes(const ClassRows* rows, std::size_t count) {
  const RowSetFlags occur = rows_that_occur(rows, count);
  LabelCodes codes;
  for (std::size_t set = 0; set < kRowSets; ++set) {
    if (occur[set]) codes.labels.push_back(report_label(static_cast<ClassRows>(set)));
  }
  std::sort(codes.labels.begin(), codes.labels.end());
  codes.labels.erase(std::unique(codes.labels.begin(), codes.labels.end()), codes.labels.end());
  codes.code_of_rows.fill(-1);
  for (std::size_t set = 0; set < kRowSets; ++set) {
    if (!occur[set]) continue;
    const auto place = std::lower_bound(codes.labels.begin(), codes.labels.end(),
                                        report_label(static_cast<ClassRows>(set)));
    codes.code_of_rows[set] = static_cast<std::int16_t>(place - codes.labels.begin());
  }
  return codes;
}

}  // namespace grainmap::bindings
