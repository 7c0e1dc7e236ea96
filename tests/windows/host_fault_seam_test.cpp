// The faults the host can be told to show. Once armed they stay for the life of the process,
// so they have a test program of their own, where each test runs in a process of its own.
#include <gtest/gtest.h>

#include "host/fault_seam.h"
#include "host/files.h"
#include "host/windows/files_internal.h"
#include "tests/windows/support.h"

namespace grainmap::host {
namespace {

TEST(FaultSeam, SharingRuleGivenUp) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  faults::share_files_without_lock();
  const OpenResult first = open_file(name, Access::ReadWrite, Existence::MustExist);
  const OpenResult second = open_file(name, Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(first.failure, OpenFailure::None);
  EXPECT_EQ(second.failure, OpenFailure::None) << second.reason.number;
  close_file(first.handle);
  close_file(second.handle);
}

TEST(FaultSeam, ClosesFailButReleaseTheHandle) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "");
  const OpenResult opened =
      open_file(scratch.path("s.txt"), Access::ReadWrite, Existence::MustExist);
  ASSERT_EQ(opened.failure, OpenFailure::None);
  faults::fail_closes_from(1, ErrorReason{ERROR_DISK_FULL});
  EXPECT_EQ(close_file(opened.handle).number, ERROR_DISK_FULL);
  DWORD flags = 0;
  EXPECT_EQ(::GetHandleInformation(windows::native_handle(opened.handle), &flags), 0);
  const OpenResult again =
      open_file(scratch.path("s.txt"), Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(again.failure, OpenFailure::None) << "nothing holds the file any more";
  close_file(again.handle);
}

// A write-protected medium, once: the open fails as the host's would, with its reason and
// the program's reading of it, and the retry for reading alone goes through.
TEST(FaultSeam, AnOpenFailsOnce) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  faults::fail_open_once(2, ErrorReason{ERROR_WRITE_PROTECT});
  const OpenResult first = open_file(name, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(first.failure, OpenFailure::None);
  close_file(first.handle);
  const OpenResult refused = open_input(name, Access::ReadWrite);
  EXPECT_EQ(refused.handle, kNoHandle);
  EXPECT_EQ(refused.failure, OpenFailure::AccessDenied);
  EXPECT_EQ(refused.reason.number, ERROR_WRITE_PROTECT);
  const OpenResult retry = open_file(name, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(retry.failure, OpenFailure::None);
  EXPECT_TRUE(retry.read_only);
  close_file(retry.handle);
  const OpenResult later = open_file(name, Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(later.failure, OpenFailure::None) << "only one open fails";
  close_file(later.handle);
}

}  // namespace
}  // namespace grainmap::host
