#include "texture/classify_texture.h"

#include <algorithm>

#include "texture/class_bounds.h"
#include "texture/fixed_field.h"
#include "texture/inside_polygon.h"

namespace grainmap {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

class LabelBuilder {
 public:
  LabelBuilder() { label_.text.fill(' '); }

  void append(std::string_view name) {
    const std::size_t room = label_.text.size() - used_;
    const std::size_t taken = std::min(room, name.size());
    std::copy_n(name.data(), taken, label_.text.data() + used_);
    used_ += taken;
  }
  bool empty() const { return used_ == 0; }
  const TextureLabel& label() const { return label_; }

 private:
  TextureLabel label_;
  std::size_t used_ = 0;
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

std::string_view TextureLabel::names() const {
  const std::string_view all(text.data(), text.size());
  const std::size_t last = all.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : all.substr(0, last + 1);
}

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning) {
  LabelBuilder label;
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    const TextureClass& texture_class = kTextureClasses[row];
    // Outside its bounds the polygon test is certain to give false (class_bounds.h).
    if (kClassBounds[row].may_hold(sand, clay) &&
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
