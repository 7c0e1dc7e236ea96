// The report labels of a set of points as codes, the way a pandas Categorical holds them.
//
//  1. labels: the distinct report labels (report_labels.h) of the sets of classes that occur,
//     sorted by their bytes. That is the order in which Python sorts these texts (they are
//     ASCII), and pandas' own order for the categories of a Categorical made from the labels.
//  2. code_of_rows[rows]: the place of the label of `rows` in labels, for each set of rows that
//     occurs (-1 for the others). Sets of classes whose labels are cut to the same 41
//     characters share one label and one code.
//  3. Made from the class bits alone: no label is written out per point, so a table of 10^7
//     points needs its codes and a few dozen labels, not 10^7 texts.
// The scans share large arrays among threads (shared_work.h) and touch no Python object.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "bindings/report_labels.h"
#include "bindings/shared_work.h"

namespace grainmap::bindings {

struct LabelCodes {
  std::vector<std::string_view> labels;
  std::array<std::int16_t, kRowSets> code_of_rows{};
};

LabelCodes label_codes(const ClassRows* rows, std::size_t count);

// out[i] is the code of rows[i]; `Code` must hold every code (int8 below 128 labels).
template <typename Code>
void put_codes(const LabelCodes& codes, const ClassRows* rows, std::size_t count, Code* out) {
  share_among_threads(count, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      out[i] = static_cast<Code>(codes.code_of_rows[rows[i]]);
    }
  });
}

}  // namespace grainmap::bindings
