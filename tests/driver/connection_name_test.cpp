// Connection names: trimming, and the absolute name formed without touching the file system.
#include "driver/connection_name.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace grainmap {
namespace {

using namespace std::string_literals;

std::string trimmed(std::string_view name) {
  return std::string(trim_connection_name(name).view());
}

std::string absolute(std::string_view directory, std::string_view name) {
  return std::string(absolute_connection_name(directory, trim_connection_name(name)).view());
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

TEST(AbsoluteConnectionName, NormalisesWithoutTheFileSystem) {
  struct Case {
    std::string directory;
    std::string name;
    std::string absolute;
  };
  const Case cases[] = {
      {"/home/ana", "samples.txt", "/home/ana/samples.txt"},
      {"/home/ana", "/data/s.txt", "/data/s.txt"},  // already absolute
      {"/", "s.txt", "/s.txt"},
      {"/home/ana", "a//b/./c/", "/home/ana/a/b/c"},
      {"/home/ana", "../bob/s", "/home/bob/s"},
      {"/home/ana", "../../../../s", "/s"},  // the root stays
      {"/home/ana", "..", "/home"},
      {"/home/ana", "../..", "/"},
      {"/home/ana", ".", "/home/ana"},
      {"/home//ana/", "x/..", "/home/ana"},
      {"/home/ana", "...", "/home/ana/..."},  // only "." and ".." are special
      {"/home/ana", "//x///y", "/x/y"},
      {"/home/ana", "  s.txt  ", "/home/ana/s.txt"},  // trimmed first
      {"/home/ana", "", ""},                          // an empty name stays empty
      {"/home/ana", "    ", ""},
      {"", "s.txt", "s.txt"},  // directory unknown: the name stays
      {"", "/a/./b", "/a/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absolute(c.directory, c.name), c.absolute) << c.directory << " + " << c.name;
  }
}

TEST(AbsoluteConnectionName, KeepsTheTrimmedNameWhenTheResultHas256CharactersOrMore) {
  const std::string directory = "/" + std::string(200, 'd');
  const std::string fits(255 - directory.size() - 1, 'n');  // 255 characters in all
  EXPECT_EQ(absolute(directory, fits), directory + "/" + fits);
  const std::string too_long = fits + "n";  // 256 characters in all
  EXPECT_EQ(absolute(directory, too_long), too_long);
  // What counts is the result after "..": a long directory may still give a short name.
  const std::string deep = "/" + std::string(3000, 'd');
  EXPECT_EQ(absolute(deep, "../s.txt"), "/s.txt");
}

}  // namespace
}  // namespace grainmap
