// Connection names: trimming, and the name reports show.
#include "driver/connection_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace grainmap {
namespace {

using namespace std::string_literals;

std::string trimmed(std::string_view name) {
  return std::string(trim_connection_name(name).view());
}

TEST(TrimConnectionName, RemovesOuterBlanksAndTrailingNuls) {
  struct Case {
    std::string typed;
    std::string name;
  };
  const Case cases[] = {
      {"samples.txt ", "samples.txt"},
      {"  samples   ", "samples"},
      {"my samples  ", "my samples"},     // blanks inside stay
      {"\tsamples\t   ", "\tsamples\t"},  // tabs are not blanks
      {"samples\0\0 \0"s, "samples"},     // trailing NULs and blanks, mixed
      {" \0samples"s, "\0samples"s},      // a leading NUL is not removed
      {"            ", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trimmed(c.typed), c.name) << c.typed;
}

TEST(TrimConnectionName, TakesAtMost256CharactersBeforeTrimming) {
  EXPECT_EQ(trimmed(std::string(256, 'a') + "b"), std::string(256, 'a'));
  EXPECT_EQ(trimmed(" " + std::string(256, 'a')), std::string(255, 'a'));
}

// Names absolute by themselves on this host, so that the current directory does not enter.
#ifdef _WIN32
constexpr std::string_view kRoot = "C:\\";
constexpr char kSeparator = '\\';
#else
constexpr std::string_view kRoot = "/";
constexpr char kSeparator = '/';
#endif

std::string path_of(std::initializer_list<std::string_view> parts) {
  std::string path(kRoot);
  for (const std::string_view part : parts) {
    if (path.size() > kRoot.size()) path += kSeparator;
    path += part;
  }
  return path;
}

// The host's absolute path when it has fewer than 256 characters, the trimmed name otherwise.
TEST(ReportedName, IsTheAbsolutePathWhenItIsShorterThan256Characters) {
  const auto reported = [](std::string_view name) {
    return std::string(reported_name(trim_connection_name(name)).view());
  };
  EXPECT_EQ(reported(path_of({"a", ".", "b", "..", "s.txt"})), path_of({"a", "s.txt"}));
  EXPECT_EQ(reported(""), "");
  const std::string longest = path_of({std::string(255 - kRoot.size(), 'n')});
  EXPECT_EQ(reported(longest), longest);
  const std::string too_long = longest + "n";
  EXPECT_EQ(reported(too_long), too_long);
  EXPECT_EQ(reported(path_of({"x" + std::string(200, kSeparator) + "y"})), path_of({"x", "y"}));
}

// The current directory for the length of a test, given back at its end.
class InDirectory {
 public:
  explicit InDirectory(const std::filesystem::path& directory)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

// A relative name, whose absolute path differs from it: at the root, a name of n characters
// has an absolute path of n + the root's characters.
TEST(ReportedName, IsTheNameAsTypedWhenItsAbsolutePathHas256CharactersOrMore) {
  const InDirectory at_the_root{std::filesystem::path(kRoot)};
  for (const std::size_t absolute_length : {254u, 255u, 256u, 257u}) {
    const std::string name(absolute_length - kRoot.size(), 'n');
    const std::string reported(reported_name(trim_connection_name(name)).view());
    EXPECT_EQ(reported, absolute_length < 256 ? path_of({name}) : name) << absolute_length;
  }
}

}  // namespace
}  // namespace grainmap
