/*
 * Makes the label of every row set once, on the first call, and answers later calls by index.
 */
#include "bindings/report_labels.h"

#include <array>

namespace grainmap::bindings {
namespace {

using LabelTable = std::array<TextureLabel, kRowSets>;

const LabelTable& label_table() {
  // A static local is initialised once, even when several threads call first.
  static const LabelTable table = [] {
    LabelTable labels{};
    for (std::size_t rows = 0; rows < labels.size(); ++rows) {
      labels[rows] = label_of_rows(static_cast<ClassRows>(rows));
    }
    return labels;
  }();
  return table;
}

}  // namespace

std::string_view report_label(ClassRows rows) { return label_table()[rows].report_names(); }

}  // namespace grainmap::bindings
