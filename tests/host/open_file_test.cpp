// The host's open never hands out a standard stream's descriptor.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/host.h"
#include "tests/support/run_program.h"

namespace grainmap::host {
namespace {

// A file opened in the place of a closed standard error would receive every report.
TEST(OpenFile, NeverTakesAClosedStandardStreamsPlace) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const int saved = ::fcntl(kStandardError, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  ::close(kStandardError);
  const OpenResult opened =
      open_file(sandbox.path("s.txt").string(), Access::ReadOnly, Existence::MustExist);
  const bool standard_error_free = ::fcntl(kStandardError, F_GETFD) < 0;
  ::dup2(saved, kStandardError);
  ::close(saved);
  EXPECT_EQ(opened.error, 0);
  EXPECT_GT(opened.handle, kStandardError);
  EXPECT_TRUE(standard_error_free);
  close_handle(opened.handle);
}

TEST(OpenFile, RejectsANameWithANulInside) {
  const testing::Sandbox sandbox;
  sandbox.write("ab", "");
  const OpenResult opened = open_file(sandbox.path("ab").string() + std::string(1, '\0') + "cd",
                                      Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(opened.handle, kNoHandle);
  EXPECT_EQ(opened.error, EINVAL);
}

}  // namespace
}  // namespace grainmap::host
