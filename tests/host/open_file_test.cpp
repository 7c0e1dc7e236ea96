// The POSIX host's opens: never a standard stream's descriptor, never a name cut at a NUL, the
// sharing rule by locks, a reader that takes no part in it, FIFOs opened for reading only, new
// files only where the name is free; and files renamed over others.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

#include "host/fault_seam.h"
#include "host/files.h"
#include "tests/support/run_program.h"

namespace grainmap::host {
namespace {

// On this host the handle's value is the descriptor number itself, so the tests can pass it to
// fcntl or compare it with a standard stream's number.
int descriptor(Handle handle) { return static_cast<int>(handle.value); }

// A file opened in the place of a closed standard error would receive every report.
TEST(OpenFile, NeverTakesAClosedStandardStreamsPlace) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  // The copy is asked for at 10 or above, which keeps it out of the places 0 to 2 while standard
  // error is closed; it is what dup2 puts back afterwards.
  const int saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
  ASSERT_GE(saved, 0);
  ::close(STDERR_FILENO);
  // POSIX hands out the lowest free number, so with 0 and 1 in use a plain open would now get 2.
  const OpenResult opened =
      open_file(sandbox.path("s.txt").string(), Access::ReadOnly, Existence::MustExist);
  // This must be asked before dup2 fills the place again: F_GETFD fails on a closed descriptor, so
  // a negative result shows that 2 was left free. The expectations wait until standard error is
  // back.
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
  // The file "ab" exists, so an open that stopped at the NUL would succeed on it instead of
  // failing.
  sandbox.write("ab", "");
  // The NUL is added as a counted string, because in a plain literal it would end the text and
  // "cd" would be lost.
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
  // Asking only to read does not help: a holder that may write shuts out this open too.
  const OpenResult second = open_file(path, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(second.failure, OpenFailure::Other);
  // Other covers more than one cause, so the reason is compared as well to show that the lock
  // refused the open.
  EXPECT_EQ(second.reason, sharing_conflict());
  (void)close_file(writer.handle);
  // Closing the writer released its hold, so both of these opens succeed while each is held.
  const OpenResult reader = open_file(path, Access::ReadOnly, Existence::MustExist);
  const OpenResult another_reader = open_file(path, Access::ReadOnly, Existence::MustExist);
  EXPECT_EQ(reader.failure, OpenFailure::None);
  EXPECT_EQ(another_reader.failure, OpenFailure::None);
  // Identity belongs to the file, not to the open: two separate handles on one path compare equal.
  EXPECT_EQ(identity_of(reader.handle), identity_of(another_reader.handle));
  (void)close_file(reader.handle);
  (void)close_file(another_reader.handle);
}

// F_GETFL also returns status flags such as O_NONBLOCK; the mask leaves just the access mode, to
// be compared with O_RDONLY or O_RDWR.
int access_mode(Handle handle) { return ::fcntl(descriptor(handle), F_GETFL) & O_ACCMODE; }

// A reader alongside opens beside grainmap's hold on a file and claims nothing: grainmap still
// opens the file while it reads, and the hold still keeps other holders out.
TEST(OpenFile, AReaderAlongsideNeitherConflictsNorClaims) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const std::string path = sandbox.path("s.txt").string();
  const OpenResult holder = open_file(path, Access::ReadWrite, Existence::MustExist);
  ASSERT_EQ(holder.failure, OpenFailure::None);
  // This succeeds while the holder has the file open for writing, where the ordinary read-only
  // open below is refused.
  const OpenResult reader = open_for_reading_alongside(path);
  ASSERT_EQ(reader.failure, OpenFailure::None) << reader.reason.number;
  EXPECT_TRUE(reader.read_only);
  EXPECT_EQ(access_mode(reader.handle), O_RDONLY);
  EXPECT_EQ(identity_of(reader.handle), identity_of(holder.handle));
  EXPECT_EQ(open_file(path, Access::ReadOnly, Existence::MustExist).reason, sharing_conflict())
      << "the holder's rule stands";
  (void)close_file(holder.handle);
  // The reader is still open here, so an open for writing can succeed only if the reader holds no
  // lock that conflicts with it.
  const OpenResult next_holder = open_file(path, Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(next_holder.failure, OpenFailure::None) << "the reader claims nothing";
  (void)close_file(next_holder.handle);
  (void)close_file(reader.handle);
  EXPECT_EQ(open_for_reading_alongside(sandbox.path("missing").string()).failure,
            OpenFailure::NotFound);
}

// Input opens: a FIFO for reading only, whatever was asked; anything else as asked.
TEST(OpenInput, OpensAFifoForReadingOnly) {
  const testing::Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  ASSERT_EQ(::mkfifo(sandbox.path("s.fifo").c_str(), 0600), 0);
  // The test's own writer, so that the open for reading returns at once.
  const int writer = ::open(sandbox.path("s.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  struct Case {
    const char* name;
    Access access;
    int mode;
  };
  // The regular file shows that the mode follows the request, and the FIFO that it does not: asked
  // for ReadWrite, it still opens as O_RDONLY.
  for (const Case& c :
       {Case{"s.txt", Access::ReadWrite, O_RDWR}, Case{"s.txt", Access::ReadOnly, O_RDONLY},
        Case{"s.fifo", Access::ReadWrite, O_RDONLY}, Case{"s.fifo", Access::ReadOnly, O_RDONLY}}) {
    SCOPED_TRACE(c.name);
    const OpenResult opened = open_input(sandbox.path(c.name).string(), c.access);
    ASSERT_EQ(opened.failure, OpenFailure::None);
    EXPECT_EQ(access_mode(opened.handle), c.mode);
    // The flag tells the mode that was obtained, not the one requested, so it is true for the FIFO
    // even when ReadWrite was asked for.
    EXPECT_EQ(opened.read_only, c.mode == O_RDONLY);
    (void)close_file(opened.handle);
  }
  ::close(writer);
  const OpenResult missing = open_input(sandbox.path("missing").string(), Access::ReadWrite);
  EXPECT_EQ(missing.failure, OpenFailure::NotFound);
}

TEST(OpenFile, MustNotExistCreatesOnlyWhereTheNameIsFree) {
  const testing::Sandbox sandbox;
  sandbox.write("old.txt", "old");
  // Nothing named "nowhere" exists, so a test of the link's target would call the name free,
  // although the link itself occupies it.
  std::filesystem::create_symlink("nowhere", sandbox.path("dangling"));
  const OpenResult created =
      open_file(sandbox.path("new.txt").string(), Access::ReadWrite, Existence::MustNotExist);
  ASSERT_EQ(created.failure, OpenFailure::None);
  (void)close_file(created.handle);
  EXPECT_EQ(sandbox.read("new.txt"), "");
  // "new.txt" was created and closed just above, so its refusal comes from the name being taken
  // and not from a hold on the file.
  for (const char* taken : {"old.txt", "new.txt", "dangling"}) {
    const OpenResult again =
        open_file(sandbox.path(taken).string(), Access::ReadWrite, Existence::MustNotExist);
    EXPECT_EQ(again.failure, OpenFailure::Other) << taken;
    EXPECT_EQ(again.reason, name_taken()) << taken;
  }
  // The refused open must leave the old content as it was, neither truncated nor replaced.
  EXPECT_EQ(sandbox.read("old.txt"), "old");
  EXPECT_FALSE(sandbox.exists("nowhere")) << "a link is not followed to create its target";
}

TEST(FileReplaced, ByTheNewFileInOneStep) {
  const testing::Sandbox sandbox;
  sandbox.write("p.svg", "old plot");
  sandbox.write("p.svg.1.tmp", "new plot");
  // Opened before the rename, this handle stays with the old file, which lives on without a name
  // until the handle is closed.
  const OpenResult reader = open_for_reading_alongside(sandbox.path("p.svg").string());
  ASSERT_EQ(reader.failure, OpenFailure::None);
  EXPECT_FALSE(
      replace_file(sandbox.path("p.svg.1.tmp").string(), sandbox.path("p.svg").string()).failed());
  EXPECT_EQ(sandbox.read("p.svg"), "new plot");
  EXPECT_FALSE(sandbox.exists("p.svg.1.tmp"));
  std::array<char, 16> buffer{};
  // The read comes after the rename, and the 16 bytes of buffer have room for the 8 of "old plot";
  // "new plot" here would mean the file had been overwritten in place.
  const IoResult old = read_bytes(reader.handle, buffer);
  EXPECT_EQ(std::string(buffer.data(), old.bytes), "old plot") << "a reader keeps what it opened";
  (void)close_file(reader.handle);

  // A missing source is reported by its error number, and the target survives the failed call: the
  // removal below still finds it.
  EXPECT_EQ(replace_file(sandbox.path("gone").string(), sandbox.path("p.svg").string()).number,
            ENOENT);
  EXPECT_FALSE(remove_file(sandbox.path("p.svg").string()).failed());
  EXPECT_FALSE(sandbox.exists("p.svg"));
  // Removing a name that is already gone is a failure with ENOENT, not a silent success.
  EXPECT_EQ(remove_file(sandbox.path("p.svg").string()).number, ENOENT);
}

// The link itself is examined, not what it leads to, so a dangling link counts as one. A missing
// name gives plain false, the same answer as for a regular file.
TEST(SymbolicLink, IsToldByTheNameItself) {
  const testing::Sandbox sandbox;
  sandbox.write("f.txt", "");
  std::filesystem::create_symlink("f.txt", sandbox.path("link"));
  std::filesystem::create_symlink("nowhere", sandbox.path("dangling"));
  EXPECT_TRUE(is_symbolic_link(sandbox.path("link").string()));
  EXPECT_TRUE(is_symbolic_link(sandbox.path("dangling").string()));
  EXPECT_FALSE(is_symbolic_link(sandbox.path("f.txt").string()));
  EXPECT_FALSE(is_symbolic_link(sandbox.path("missing").string()));
}

}  // namespace
}  // namespace grainmap::host
