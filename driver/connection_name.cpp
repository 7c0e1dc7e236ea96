#include "driver/connection_name.h"

#include <limits.h>

#include <algorithm>

namespace grainmap {
namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kTrailingFill{" \0", 2};

ConnectionName name_of(std::string_view text) {
  ConnectionName name;
  name.length = std::min(text.size(), name.text.size());
  std::copy_n(text.data(), name.length, name.text.data());
  return name;
}

// An absolute path built component by component. The root is the empty text, every other
// path is "/a/b" with no trailing slash. Room for the longest directory taken, two slashes
// and the longest name, so that no component is ever lost.
class PathBuilder {
 public:
  void add_path(std::string_view path) {
    while (!path.empty()) {
      const std::size_t end = std::min(path.find(kSeparator), path.size());
      add_component(path.substr(0, end));
      path.remove_prefix(std::min(end + 1, path.size()));
    }
  }

  std::string_view path() const {
    return length_ == 0 ? std::string_view("/") : std::string_view(text_.data(), length_);
  }

 private:
  void add_component(std::string_view component) {
    if (component.empty() || component == ".") return;
    if (component == "..") {
      const std::string_view so_far(text_.data(), length_);
      length_ = std::min(so_far.find_last_of(kSeparator), length_);
      return;
    }
    text_[length_++] = kSeparator;
    length_ = static_cast<std::size_t>(
        std::copy(component.begin(), component.end(), text_.data() + length_) - text_.data());
  }

  std::array<char, PATH_MAX + 2 + kMaxNameLength> text_;
  std::size_t length_ = 0;
};

}  // namespace

ConnectionName trim_connection_name(std::string_view name) {
  name = name.substr(0, kMaxNameLength);
  name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
  const std::size_t last = name.find_last_not_of(kTrailingFill);
  return name_of(last == std::string_view::npos ? std::string_view() : name.substr(0, last + 1));
}

ConnectionName absolute_connection_name(std::string_view directory, const ConnectionName& trimmed) {
  const std::string_view name = trimmed.view();
  const bool relative = name.empty() || name.front() != kSeparator;
  if (name.empty() || (relative && directory.empty()) || directory.size() > PATH_MAX) {
    return trimmed;
  }
  PathBuilder absolute;
  if (relative) absolute.add_path(directory);
  absolute.add_path(name);
  const std::string_view path = absolute.path();
  return path.size() < kMaxNameLength ? name_of(path) : trimmed;
}

}  // namespace grainmap
