#include "host/posix/absolute_path.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "host/files.h"

namespace grainmap::host {
namespace posix {
namespace {

constexpr char kSeparator = '/';

// The longest name the program ever forms an absolute path of.
constexpr std::size_t kLongestName = 256;

// An absolute path built component by component. The root is the empty text, every other path
// is "/a/b" with no trailing slash. Room for the longest directory taken, two slashes and the
// longest name, so that no component is ever lost on the way.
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

  std::array<char, PATH_MAX + 2 + kLongestName> text_;
  std::size_t length_ = 0;
};

}  // namespace

std::size_t absolute_path_in(std::string_view directory, std::string_view name,
                             std::span<char> out) {
  const bool relative = name.empty() || name.front() != kSeparator;
  if (name.empty() || name.size() > kLongestName || (relative && directory.empty()) ||
      directory.size() > PATH_MAX) {
    return 0;
  }
  PathBuilder absolute;
  if (relative) absolute.add_path(directory);
  absolute.add_path(name);
  const std::string_view path = absolute.path();
  if (path.size() > out.size()) return 0;
  std::copy(path.begin(), path.end(), out.begin());
  return path.size();
}

}  // namespace posix

std::size_t absolute_path(std::string_view name, std::span<char> out) {
  std::array<char, PATH_MAX> directory;
  const bool known = ::getcwd(directory.data(), directory.size()) != nullptr;
  const std::string_view current =
      known ? std::string_view(directory.data(), std::strlen(directory.data())) : "";
  return posix::absolute_path_in(current, name, out);
}

}  // namespace grainmap::host
