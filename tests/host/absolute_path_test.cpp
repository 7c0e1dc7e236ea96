// The POSIX host's absolute path: formed as text against a directory, without the file system.
#include "host/posix/absolute_path.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace grainmap::host::posix {
namespace {

// Room for 255 characters, as connections give it.
std::string absolute(std::string_view directory, std::string_view name) {
  std::array<char, 255> out;
  return std::string(out.data(), absolute_path_in(directory, name, out));
}

TEST(AbsolutePathIn, NormalisesWithoutTheFileSystem) {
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
      {"/home/ana", " s.txt ", "/home/ana/ s.txt "},  // blanks are part of a name
      {"/home/ana", "", ""},                          // an empty name has none
      {"", "s.txt", ""},                              // nor has one in an unknown directory
      {"", "/a/./b", "/a/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(absolute(c.directory, c.name), c.absolute) << c.directory << " + " << c.name;
  }
}

TEST(AbsolutePathIn, GivesNothingThatDoesNotFit) {
  const std::string directory = "/" + std::string(200, 'd');
  const std::string fits(255 - directory.size() - 1, 'n');  // 255 characters in all
  EXPECT_EQ(absolute(directory, fits), directory + "/" + fits);
  for (const std::string& too_long : {fits + "n", fits + "nn"}) {  // 256 and 257 in all
    EXPECT_EQ(absolute(directory, too_long), "") << too_long.size();
  }
  // The same lengths from a name that is absolute itself.
  EXPECT_EQ(absolute("/a", directory + "/" + fits), directory + "/" + fits);
  EXPECT_EQ(absolute("/a", directory + "/" + fits + "n"), "");
  // What counts is the result after "..": a long directory may still give a short name.
  const std::string deep = "/" + std::string(3000, 'd');
  EXPECT_EQ(absolute(deep, "../s.txt"), "/s.txt");
}

}  // namespace
}  // namespace grainmap::host::posix
