/*
 * Cuts and trims raw text into a fixed-size name, from which the reported absolute path is then
 * formed.
 */
#include "driver/connection_name.h"

#include <algorithm>

#include "host/files.h"

namespace grainmap {
namespace {

// The explicit length keeps the NUL, where a plain literal would end.
constexpr std::string_view kTrailingFill{" \0", 2};

ConnectionName name_of(std::string_view text) {
  ConnectionName name;
  name.length = std::min(text.size(), name.text.size());
  std::copy_n(text.data(), name.length, name.text.data());
  return name;
}

}  // namespace

ConnectionName trim_connection_name(std::string_view name) {
  // Cutting first makes leading blanks count: 250 blanks and 10 letters leave 6 letters.
  name = name.substr(0, kMaxNameLength);
  // On all blanks the search gives npos, which min turns into the whole size.
  name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
  const std::size_t last = name.find_last_not_of(kTrailingFill);
  return name_of(last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1));
}

ConnectionName reported_name(const ConnectionName& trimmed) {
  if (trimmed.length == 0) return trimmed;
  ConnectionName absolute;
  // Room for kMaxNameLength - 1 characters: a longer path is not taken.
  absolute.length =
      host::absolute_path(trimmed.view(), std::span(absolute.text).first(kMaxNameLength - 1));
  return absolute.length == 0 ? trimmed : absolute;
}

}  // namespace grainmap
