#include "texture/classify_texture.h"

#include <algorithm>
#include <bit>

#include "texture/class_grid.h"
#include "texture/fixed_field.h"
#include "texture/inside_polygon.h"

namespace grainmap {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

class LabelBuilder {
 public:
  LabelBuilder() {
    label_.text.fill(' ');
    label_.names_length = 0;
  }

  void append(std::string_view name) {
    const std::size_t room = label_.text.size() - label_.names_length;
    const std::size_t taken = std::min(room, name.size());
    std::copy_n(name.data(), taken, label_.text.data() + label_.names_length);
    label_.names_length += taken;
  }
  bool empty() const { return label_.names_length == 0; }
  const TextureLabel& label() const { return label_; }

 private:
  TextureLabel label_;
};

void write_unknown_texture_warning(float sand, float clay, RecordSink write_warning) {
  constexpr std::string_view kLead = " Texture not found for ";
  constexpr std::string_view kMiddle = " sand and ";
  constexpr std::string_view kTail = " clay";
  std::array<char, kLead.size() + 2 * kFixedFieldWidth + kMiddle.size() + kTail.size() +
                       kLineEnd.size()>
      record;
  const FixedField sand_field = fixed_field(sand);
  const FixedField clay_field = fixed_field(clay);
  char* at = record.data();
  for (std::string_view part :
       {kLead, sand_field.view(), kMiddle, clay_field.view(), kTail, kLineEnd}) {
    at = std::copy(part.begin(), part.end(), at);
  }
  write_warning(kLineEnd);
  write_warning({record.data(), record.size()});
}

}  // namespace

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning) {
  LabelBuilder label;
  const ClassCandidates candidates = class_candidates(sand, clay);
  // Rows in table order; a row in neither set is certain not to hold the point (class_grid.h).
  for (unsigned rows = candidates.held | candidates.tested; rows != 0; rows &= rows - 1) {
    const auto row = static_cast<std::size_t>(std::countr_zero(rows));
    const TextureClass& texture_class = kTextureClasses[row];
    if ((candidates.held >> row & 1u) != 0 ||
        inside_polygon(texture_class.vertices, texture_class.vertex_count, sand, clay)) {
      label.append(texture_class.name);
    }
  }
  if (label.empty()) {
    label.append(kUnknownTexture);
    write_unknown_texture_warning(sand, clay, write_warning);
  }
  return label.label();
}

}  // namespace grainmap
