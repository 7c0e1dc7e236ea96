// Fuzzes the guess of the kind of text a file holds (check::text_kind) over any bytes.
//
// The input is the file. Beyond the sanitizers' checks it traps where the answer breaks the
// contract of check/text_kind.h: Empty for a file that has bytes (or not for one that has none); a
// deciding byte outside the file, or one that is not of its kind (a NUL or a control byte for
// Binary, a NUL for UTF-16 told without a mark, a byte from 0x80 up for OtherEncoding and Utf8,
// after none for Utf8), or a line that is not the deciding byte's; a place given for a kind that
// has none; a mark kind without its mark; Ascii for bytes that hold a NUL or a byte beyond ASCII.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "check/text_kind.h"

namespace {

using grainmap::check::TextKind;

void require(bool holds) {
  if (!holds) __builtin_trap();
}

bool begins_with(std::span<const char> bytes, std::string_view mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

bool beyond_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }

bool stray_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && byte != 0x1A) ||
         byte == 0x7F;
}

// The kinds that name the byte that decided them.
bool has_a_place(const TextKind& kind, std::span<const char> bytes) {
  switch (kind.kind) {
    case TextKind::Utf16: return !begins_with(bytes, "\xFF\xFE") && !begins_with(bytes, "\xFE\xFF");
    case TextKind::Binary:
    case TextKind::OtherEncoding:
    case TextKind::Utf8: return true;
    case TextKind::Empty:
    case TextKind::Utf8Mark:
    case TextKind::Ascii: return false;
  }
  return false;
}

void check_deciding_byte(const TextKind& kind, std::span<const char> bytes) {
  require(kind.at < bytes.size());
  const auto before = bytes.first(kind.at);
  require(kind.line ==
          1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n')));
  const char decider = bytes[kind.at];
  switch (kind.kind) {
    case TextKind::Utf16: require(decider == '\0'); break;
    case TextKind::Binary: require(decider == '\0' || stray_control(decider)); break;
    case TextKind::OtherEncoding: require(beyond_ascii(decider)); break;
    case TextKind::Utf8:
      require(beyond_ascii(decider) && std::none_of(before.begin(), before.end(), beyond_ascii));
      break;
    default: require(false);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
  const TextKind kind = grainmap::check::text_kind(bytes);
  require((kind.kind == TextKind::Empty) == bytes.empty());
  if (has_a_place(kind, bytes)) {
    check_deciding_byte(kind, bytes);
  } else {
    require(kind.at == 0 && kind.line == 0);
  }
  if (kind.kind == TextKind::Utf8Mark) require(begins_with(bytes, "\xEF\xBB\xBF"));
  if (kind.kind == TextKind::Ascii) {
    require(std::none_of(bytes.begin(), bytes.end(), beyond_ascii) &&
            std::find(bytes.begin(), bytes.end(), '\0') == bytes.end());
  }
  return 0;
}
