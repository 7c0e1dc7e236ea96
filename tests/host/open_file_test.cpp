// The POSIX host's open: never a standard stream's descriptor, never a name cut at a NUL, and
// the sharing rule by locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "host/fault_seam.h"
#include "host/files.h"
#include "tests/support/run_program.h"

namespace grainmap::host {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle.value); }

// A file opened in the place of a closed standard error would receive every report.
TEST(OpenFile, NeverTakesAClosedStandardStreamsPlace) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  ::close(STDERR_FILENO);
  const OpenResult opened =
      open_file(sandbox.path("s.txt").string(), Access::ReadOnly, Existence::MustExist);
  const bool standard_error_free = ::fcntl(STDERR_FILENO, F_GETFD) < 0;
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  EXPECT_EQ(opened.failure, OpenFailure::None);
  EXPECT_GT(descriptor(opened.handle), STDERR_FILENO);
  EXPECT_TRUE(standard_error_free);
  (void)close_file(opened.handle);
}

TEST(OpenFile, RejectsANameWithANulInside) {
  const testing::Sandbox sandbox;
  sandbox.write("ab", "");
  const OpenResult opened = open_file(sandbox.path("ab").string() + std::string(1, '\0') + "cd",
                                      Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(opened.handle, kNoHandle);
  EXPECT_EQ(opened.failure, OpenFailure::BadName);
}

// Two opens in one process conflict as two processes would; readers share.
TEST(OpenFile, LetsOthersReadButNotWrite) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const std::string path = sandbox.path("s.txt").string();
  const OpenResult writer = open_file(path, Access::ReadWrite, Existence::MustExist);
  ASSERT_EQ(writer.failure, OpenFailure::None);
  const OpenResult second = open_file(path, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(second.failure, OpenFailure::Other);
  EXPECT_EQ(second.reason, sharing_conflict());
  (void)close_file(writer.handle);
  const OpenResult reader = open_file(path, Access::ReadOnly, Existence::MustExist);
  const OpenResult another_reader = open_file(path, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(reader.failure, OpenFailure::None);
  EXPECT_EQ(another_reader.failure, OpenFailure::None);
  EXPECT_EQ(identity_of(reader.handle), identity_of(another_reader.handle));
  (void)close_file(reader.handle);
  (void)close_file(another_reader.handle);
}

}  // namespace
}  // namespace grainmap::host
