/*
 * Turns a sand and clay point into the set of classes whose polygons hold it, then into a label.
 * The grid settles most rows by lookup, and the edge test runs just on the rows it leaves open.
 * Both public functions set IEEE arithmetic before that shared step, which relies on it.
 */
#include "texture/classify_texture.h"

#include <algorithm>
#include <array>
#include <bit>

#include "common/ieee_arithmetic.h"
#include "common/record_bytes.h"
#include "texture/class_edges.h"
#include "texture/class_grid.h"
#include "texture/fixed_field.h"
#include "texture/polygon_edge.h"

namespace grainmap {
namespace {

// Almost every point lies in one class: its label is ready made.
constexpr std::array<TextureLabel, kTextureClasses.size()> kOneClassLabels = [] {
  std::array<TextureLabel, kTextureClasses.size()> labels{};
  for (std::size_t row = 0; row < labels.size(); ++row) labels[row] = label_of_rows(row_bit(row));
  return labels;
}();

constexpr TextureLabel kUnknownLabel = label_of_rows(0);

void write_unknown_texture_warning(float sand, float clay, RecordSink write_warning) {
  constexpr std::string_view kLead = " Texture not found for ";
  constexpr std::string_view kMiddle = " sand and ";
  constexpr std::string_view kTail = " clay";
  // Sized exactly: 23 + 5 + 10 + 5 + 5 characters and the two of the line end make 50, since a
  // field is five wide even on overflow or NaN.
  std::array<char,
             kLead.size() + 2 * kFixedFieldWidth + kMiddle.size() + kTail.size() + kLineEnd.size()>
      record;
  char* at = std::copy(kLead.begin(), kLead.end(), record.data());
  at = put_fixed_field(sand, at);
  at = std::copy(kMiddle.begin(), kMiddle.end(), at);
  at = put_fixed_field(clay, at);
  at = std::copy(kTail.begin(), kTail.end(), at);
  std::copy(kLineEnd.begin(), kLineEnd.end(), at);
  write_warning(kLineEnd);
  write_warning({record.data(), record.size()});
}

ClassRows rows_holding(float sand, float clay) {
  const ClassCandidates candidates = class_candidates(sand, clay);
  ClassRows rows = candidates.held;
  // Each pass drops the lowest set bit: tested rows 0b1010 visit row 1, then row 3.
  for (unsigned left = candidates.tested; left != 0; left &= left - 1) {
    const auto row = static_cast<std::size_t>(std::countr_zero(left));
    if (inside_edges(kClassEdges[row].view(), sand, clay)) rows |= row_bit(row);
  }
  return rows;
}

}  // namespace

ClassRows class_memberships(float sand, float clay) {
  const IeeeArithmetic arithmetic;
  return rows_holding(sand, clay);
}

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning) {
  const IeeeArithmetic arithmetic;
  const ClassRows rows = rows_holding(sand, clay);
  if (rows == 0) {
    write_unknown_texture_warning(sand, clay, write_warning);
    return kUnknownLabel;
  }
  // rows & (rows - 1) clears the lowest row; std::has_single_bit would call a library count.
  if ((rows & (rows - 1)) != 0) return label_of_rows(rows);
  // Needs the zero check above: countr_zero(0) is the type's bit width, past the last label. Row 8
  // alone, 0x100, gives index 8.
  return kOneClassLabels[static_cast<std::size_t>(std::countr_zero(rows))];
}

}  // namespace grainmap
