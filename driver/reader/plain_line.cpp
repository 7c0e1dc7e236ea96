#include "driver/reader/plain_line.h"

#include "driver/reader/number_conversion.h"
#include "driver/reader/number_text.h"

namespace grainmap {
namespace {

constexpr bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks_and_tabs(const char* at, const char* end) {
  while (at != end && is_blank_or_tab(*at)) ++at;
  return at;
}

// A plain decimal from `at`, taken only when the full scan's number text would end where it
// does: the next character is no sign and no second point.
struct PlainItem {
  float value;
  const char* end;  // just after it
  bool ok;
};

inline PlainItem plain_item(const char* at, const char* end) {
  const PlainDecimal plain = scan_plain_decimal({at, static_cast<std::size_t>(end - at)});
  const char* const after = at + plain.length;
  const bool runs_on = after != end && (is_sign(*after) || *after == '.');
  return {plain.value, after, plain.ok && !runs_on};
}

constexpr bool ends_second_value(char c) {
  return is_blank_or_tab(c) || c == ',' || c == '/' || c == ')';
}

}  // namespace

PlainLine read_plain_line(std::string_view line) {
  const char* const end = line.data() + line.size();
  const PlainItem sand = plain_item(skip_blanks_and_tabs(line.data(), end), end);
  if (!sand.ok || sand.end == end || !(is_blank_or_tab(*sand.end) || *sand.end == ',')) {
    return {};
  }
  const char* at = skip_blanks_and_tabs(sand.end, end);
  if (at != end && *at == ',') ++at;
  const PlainItem clay = plain_item(skip_blanks_and_tabs(at, end), end);
  if (!clay.ok || (clay.end != end && !ends_second_value(*clay.end))) return {};
  return {{sand.value, clay.value}, static_cast<std::size_t>(clay.end - line.data()), true};
}

std::optional<SamplePair> read_plain_pair(std::string_view line) {
  const PlainLine plain = read_plain_line(line);
  if (!plain.ok) return std::nullopt;
  return plain.pair;
}

}  // namespace grainmap
