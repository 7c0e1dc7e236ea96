#include "plot/xml_text.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace grainmap::plot {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string_view entity_of(char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      return "&apos;";
    default:
      return {};
  }
}

// The lead bytes of the UTF-8 sequences of 2, 3 and 4 bytes, and the smallest code point each
// may carry (anything smaller is an overlong form).
struct MultiByteForm {
  std::uint8_t mask;
  std::uint8_t bits;
  std::size_t length;
  std::uint32_t least;
};
constexpr std::array<MultiByteForm, 3> kMultiByteForms{{
    {0xE0, 0xC0, 2, 0x80},
    {0xF0, 0xE0, 3, 0x800},
    {0xF8, 0xF0, 4, 0x10000},
}};

// The length of the well-formed UTF-8 sequence at the start of `text` whose code point XML
// allows, or 0.
std::size_t allowed_sequence_length(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return lead >= 0x20 || lead == '\t' || lead == '\n' || lead == '\r' ? 1 : 0;
  const auto form =
      std::find_if(kMultiByteForms.begin(), kMultiByteForms.end(),
                   [lead](const MultiByteForm& f) { return (lead & f.mask) == f.bits; });
  if (form == kMultiByteForms.end()) return 0;
  const std::size_t length = form->length;
  std::uint32_t code = lead & static_cast<std::uint8_t>(~form->mask);
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i) & 0x3Fu);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool allowed =
      code >= form->least && code <= 0x10FFFF && !surrogate && code != 0xFFFE && code != 0xFFFF;
  return allowed ? length : 0;
}

}  // namespace

void append_xml_text(std::string& out, std::string_view text) {
  while (!text.empty()) {
    const std::string_view entity = entity_of(text.front());
    const std::size_t length = entity.empty() ? allowed_sequence_length(text) : 1;
    if (!entity.empty()) {
      out += entity;
    } else if (length == 0) {
      out += kReplacement;
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length == 0 ? 1 : length);
  }
}

}  // namespace grainmap::plot
