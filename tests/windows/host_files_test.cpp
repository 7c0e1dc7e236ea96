// The Windows host's files: opens and why they fail, sharing, kinds and identities, reads at
// the end of a pipe, writes and cuts, closes, absolute names.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "host/files.h"
#include "host/windows/files_internal.h"
#include "tests/windows/support.h"

namespace grainmap::host {
namespace {

using windows::host_handle;
using windows::native_handle;

// The two refusals several tests expect in a reason's number: the first where sharing rules
// conflict, the second where a file or handle does not grant the access asked for.
constexpr std::int32_t kSharingViolation = ERROR_SHARING_VIOLATION;
constexpr std::int32_t kAccessDenied = ERROR_ACCESS_DENIED;

// The handles a test opened, closed at its end.
class OpenHandles {
 public:
  OpenHandles() = default;
  // Copies are ruled out because each copy's destructor would close the same values, and a value
  // closed twice may by then belong to another file.
  OpenHandles(const OpenHandles&) = delete;
  OpenHandles& operator=(const OpenHandles&) = delete;
  ~OpenHandles() {
    // Closes straight through the host, not through close_file, so that cleaning up does not
    // depend on the function under test.
    for (std::size_t i = 0; i < count_; ++i) ::CloseHandle(native_handle(handles_[i]));
  }

  // Gives the handle back unchanged, kept or not, so a test can wrap an open and check its result
  // in one expression. kNoHandle takes no slot. Once the array is full, a further handle is
  // returned but stays the caller's to close.
  Handle keep(Handle handle) {
    if (handle != kNoHandle && count_ < handles_.size()) handles_[count_++] = handle;
    return handle;
  }
  // Takes handles a test got from the host directly, such as those of CreateFileA or CreatePipe,
  // into the same table.
  Handle keep(HANDLE handle) { return keep(host_handle(handle)); }

  // Closes one of the handles kept before the end of the test.
  void close(HANDLE handle) {
    // Looks the handle up by its native value; one that was not kept is left alone.
    for (std::size_t i = 0; i < count_; ++i) {
      if (native_handle(handles_[i]) != handle) continue;
      ::CloseHandle(handle);
      // The last handle moves into the freed slot, so the destructor will not close the released
      // value again. Closing a in {a, b, c} leaves {c, b}: the order is not preserved.
      handles_[i] = handles_[--count_];
      return;
    }
  }

 private:
  std::array<Handle, 8> handles_{};
  std::size_t count_ = 0;
};

// Reads the whole file from its start, wherever the position was, and leaves the position at the
// end of what it read. A test that writes afterwards through the same handle goes on from there.
std::string contents(Handle handle) {
  ::SetFilePointer(native_handle(handle), 0, nullptr, FILE_BEGIN);
  std::string text;
  std::array<char, 256> buffer;
  for (;;) {
    const IoResult got = read_bytes(handle, buffer);
    // A failed read ends the loop like the end of the file does, returning what came before it;
    // the failure then shows as a text shorter than the test expects.
    if (got.bytes == 0 || got.failure.failed()) return text;
    text.append(buffer.data(), got.bytes);
  }
}

// Only carries the two values; the OpenHandles given to make_pipe owns both ends, so a Pipe may be
// copied freely.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// Keeps both ends for the test, which may release one early with handles.close to see how the
// other behaves alone. The check is an EXPECT because gtest's ASSERT macros return without a value
// and cannot be used in a function that returns one.
Pipe make_pipe(OpenHandles& handles) {
  Pipe pipe;
  EXPECT_NE(::CreatePipe(&pipe.read, &pipe.write, nullptr, 0), 0);
  handles.keep(pipe.read);
  handles.keep(pipe.write);
  return pipe;
}

struct FailureCase {
  const char* what;
  // A std::string and not a C string, so that a name can carry a NUL and the characters after it.
  std::string name;
  Access access;
  Existence existence;
  OpenFailure failure;
  std::int32_t reason;
};

TEST(OpenFile, TellsWhyItFailed) {
  const testing::ScratchDirectory scratch;
  ::CreateDirectoryA(scratch.path("d").c_str(), nullptr);
  // CreateIfMissing in the bad-name cases makes sure that the name itself is refused, not the
  // absence of a file. It creates no missing directory either: nodir\x.txt is still not found. The
  // name of 300 characters passes MAX_PATH (260), and the one of 40000 passes even the limit of
  // about 32767 for extended names.
  const FailureCase cases[] = {
      {"missing file", scratch.path("missing.txt"), Access::ReadWrite, Existence::MustExist,
       OpenFailure::NotFound, ERROR_FILE_NOT_FOUND},
      {"missing file read-only", scratch.path("missing.txt"), Access::ReadOnly,
       Existence::MustExist, OpenFailure::NotFound, ERROR_FILE_NOT_FOUND},
      {"missing directory", scratch.path("nodir\\x.txt"), Access::ReadWrite,
       Existence::CreateIfMissing, OpenFailure::NotFound, ERROR_PATH_NOT_FOUND},
      {"a directory", scratch.path("d"), Access::ReadWrite, Existence::MustExist,
       OpenFailure::AccessDenied, ERROR_ACCESS_DENIED},
      {"a directory, read-only", scratch.path("d"), Access::ReadOnly, Existence::CreateIfMissing,
       OpenFailure::AccessDenied, ERROR_ACCESS_DENIED},
      {"a malformed name", scratch.path("a?b.txt"), Access::ReadWrite, Existence::CreateIfMissing,
       OpenFailure::BadName, ERROR_INVALID_NAME},
      {"a NUL inside", scratch.path("ab") + std::string(1, '\0') + "cd", Access::ReadWrite,
       Existence::CreateIfMissing, OpenFailure::BadName, ERROR_INVALID_NAME},
      {"longer than the host's plain names", std::string(300, 'a'), Access::ReadWrite,
       Existence::CreateIfMissing, OpenFailure::BadName, ERROR_FILENAME_EXCED_RANGE},
      {"longer than any host name", std::string(40000, 'a'), Access::ReadWrite,
       Existence::CreateIfMissing, OpenFailure::BadName, ERROR_FILENAME_EXCED_RANGE},
  };
  scratch.write("ab", "");  // what the name with a NUL would open if cut there
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    const OpenResult opened = open_file(c.name, c.access, c.existence);
    EXPECT_EQ(opened.handle, kNoHandle);
    EXPECT_EQ(opened.failure, c.failure);
    EXPECT_EQ(opened.reason.number, c.reason);
  }
}

TEST(OpenFile, CreatesAMissingFileEmptyAndKeepsAnExistingOne) {
  const testing::ScratchDirectory scratch;
  OpenHandles handles;
  const OpenResult missing =
      open_file(scratch.path("must.txt"), Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(missing.failure, OpenFailure::NotFound);
  // A refused MustExist open must not leave an empty file behind; the attributes are asked from
  // the host directly to see that the name is still free.
  EXPECT_EQ(::GetFileAttributesA(scratch.path("must.txt").c_str()), INVALID_FILE_ATTRIBUTES);

  const Handle created = handles.keep(
      open_file(scratch.path("new.txt"), Access::ReadWrite, Existence::CreateIfMissing).handle);
  ASSERT_NE(created, kNoHandle);
  EXPECT_EQ(contents(created), "");

  scratch.write("old.txt", "40 20\r\n");
  const Handle old = handles.keep(
      open_file(scratch.path("old.txt"), Access::ReadWrite, Existence::CreateIfMissing).handle);
  ASSERT_NE(old, kNoHandle);
  std::array<char, 16> buffer;
  const IoResult got = read_bytes(old, buffer);
  EXPECT_EQ(std::string(buffer.data(), got.bytes), "40 20\r\n");  // read from the start
}

// Others may read the file while it is open, but not write it; two opens in one process
// conflict as two processes do.
TEST(OpenFile, LetsOthersReadButNotWrite) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  OpenHandles handles;
  // This handle stays open to the end of the test, as the opens below are judged against it.
  ASSERT_NE(handles.keep(open_file(name, Access::ReadWrite, Existence::MustExist).handle),
            kNoHandle);

  // The two are refused for different reasons. A second ReadWrite open asks for the writing that
  // the holder does not share; a ReadOnly one asks only to read, but does not itself share
  // writing, which the holder already has.
  for (const Access access : {Access::ReadWrite, Access::ReadOnly}) {
    const OpenResult second = open_file(name, access, Existence::MustExist);
    EXPECT_EQ(second.handle, kNoHandle);
    EXPECT_EQ(second.failure, OpenFailure::Other);
    EXPECT_EQ(second.reason.number, kSharingViolation);
  }
  // These opens share everything, so their own share mode cannot cause a conflict and the result
  // shows the holder's rule alone.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE reader = ::CreateFileA(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(reader, INVALID_HANDLE_VALUE) << "others may read";
  handles.keep(reader);
  const HANDLE writer = ::CreateFileA(name.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE) << "others may not write";
  EXPECT_EQ(::GetLastError(), ERROR_SHARING_VIOLATION);
  handles.keep(writer);
}

// A reader alongside opens beside grainmap's hold on a file and claims nothing: grainmap still
// opens the file while it reads, and the hold still keeps other holders out.
TEST(OpenFile, AReaderAlongsideNeitherConflictsNorClaims) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  OpenHandles handles;
  const Handle holder =
      handles.keep(open_file(name, Access::ReadWrite, Existence::MustExist).handle);
  ASSERT_NE(holder, kNoHandle);
  const OpenResult reader = open_for_reading_alongside(name);
  ASSERT_EQ(reader.failure, OpenFailure::None) << reader.reason.number;
  handles.keep(reader.handle);
  EXPECT_TRUE(reader.read_only);
  EXPECT_EQ(contents(reader.handle), "40 20\r\n");
  // The handle was opened without write access, so the host refuses the write itself, whatever the
  // share modes are.
  EXPECT_EQ(write_bytes(reader.handle, "x").failure.number, kAccessDenied);
  // The reader shares writing and so cannot cause this refusal; it comes from the holder, which is
  // still open.
  EXPECT_EQ(open_file(name, Access::ReadOnly, Existence::MustExist).reason.number,
            kSharingViolation)
      << "the holder's rule stands";
  // Releases the holder while the reader stays open, so that the ReadWrite open below has only the
  // reader to conflict with.
  handles.close(native_handle(holder));
  EXPECT_NE(handles.keep(open_file(name, Access::ReadWrite, Existence::MustExist).handle),
            kNoHandle)
      << "the reader claims nothing";
  EXPECT_EQ(open_for_reading_alongside(scratch.path("missing")).failure, OpenFailure::NotFound);
}

// Input opens are opens as asked on this host: a pipe's reader sees its end whatever it holds.
TEST(OpenInput, OpensAsAsked) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  for (const Access access : {Access::ReadWrite, Access::ReadOnly}) {
    const OpenResult opened = open_input(scratch.path("s.txt"), access);
    ASSERT_EQ(opened.failure, OpenFailure::None);
    EXPECT_EQ(opened.read_only, access == Access::ReadOnly);
    EXPECT_EQ(contents(opened.handle), "40 20\r\n");
    // Closed within the loop: the ReadWrite handle of the first turn, if still open, would make
    // the ReadOnly open of the second a sharing violation.
    close_file(opened.handle);
  }
  EXPECT_EQ(open_input(scratch.path("missing"), Access::ReadWrite).failure, OpenFailure::NotFound);
}

TEST(OpenFile, MustNotExistCreatesOnlyWhereTheNameIsFree) {
  const testing::ScratchDirectory scratch;
  scratch.write("old.txt", "old");
  OpenHandles handles;
  const Handle created = handles.keep(
      open_file(scratch.path("new.txt"), Access::ReadWrite, Existence::MustNotExist).handle);
  ASSERT_NE(created, kNoHandle);
  EXPECT_EQ(contents(created), "");
  // new.txt is still held open by the handle above, yet the answer must be name_taken() and not a
  // sharing violation: that the name exists is told before any conflict over its use.
  for (const char* taken : {"old.txt", "new.txt"}) {
    const OpenResult again =
        open_file(scratch.path(taken), Access::ReadWrite, Existence::MustNotExist);
    EXPECT_EQ(again.failure, OpenFailure::Other) << taken;
    EXPECT_EQ(again.reason, name_taken()) << taken;
  }
  EXPECT_EQ(scratch.read("old.txt"), "old");
}

// The new file takes the old one's place in one step; one held open without leave to delete
// it stays, and so does the new one.
TEST(FileReplaced, ByTheNewFileInOneStep) {
  const testing::ScratchDirectory scratch;
  scratch.write("p.svg", "old plot");
  scratch.write("p.svg.1.tmp", "new plot");
  EXPECT_FALSE(replace_file(scratch.path("p.svg.1.tmp"), scratch.path("p.svg")).failed());
  EXPECT_EQ(scratch.read("p.svg"), "new plot");
  // The temporary name must be gone: the file was moved, not copied.
  EXPECT_EQ(::GetFileAttributesA(scratch.path("p.svg.1.tmp").c_str()), INVALID_FILE_ATTRIBUTES);

  scratch.write("q.svg.1.tmp", "newer plot");
  OpenHandles handles;
  // Holds the target open under open_file's sharing rule, which grants others no right to delete
  // or replace it, for the rest of the test.
  ASSERT_NE(handles.keep(
                open_file(scratch.path("p.svg"), Access::ReadWrite, Existence::MustExist).handle),
            kNoHandle);
  EXPECT_TRUE(replace_file(scratch.path("q.svg.1.tmp"), scratch.path("p.svg")).failed());
  // After a failed replacement the new file is still there with its text, so a caller can try
  // again or remove it, as the next line does.
  EXPECT_EQ(scratch.read("q.svg.1.tmp"), "newer plot");
  EXPECT_FALSE(remove_file(scratch.path("q.svg.1.tmp")).failed());
  EXPECT_EQ(::GetFileAttributesA(scratch.path("q.svg.1.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(remove_file(scratch.path("q.svg.1.tmp")).number, ERROR_FILE_NOT_FOUND);
  // p.svg is still held here, but the missing source is what gets reported: it is looked for
  // before the target is touched.
  EXPECT_EQ(replace_file(scratch.path("gone"), scratch.path("p.svg")).number, ERROR_FILE_NOT_FOUND);
}

// Two ReadOnly opens go together because each shares reading and asks for nothing more. A
// ReadWrite open is refused while they last, since neither shares writing.
TEST(OpenFile, ReadOnlyOpensShareWithReadersOnly) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  OpenHandles handles;
  ASSERT_NE(handles.keep(open_file(name, Access::ReadOnly, Existence::MustExist).handle),
            kNoHandle);
  EXPECT_NE(handles.keep(open_file(name, Access::ReadOnly, Existence::MustExist).handle),
            kNoHandle);
  EXPECT_EQ(open_file(name, Access::ReadWrite, Existence::MustExist).reason.number,
            kSharingViolation);
}

// A read-only file refuses read and write access, and read access alone is granted. wine lets
// a user who may override permissions (root) write it all the same; the tests run such cases
// again without that right, where GRAINMAP_EXPECT_READ_ONLY_ENFORCED is set.
TEST(ReadOnlyFile, OpensForReadingOnly) {
  const testing::ScratchDirectory scratch;
  scratch.write("ro.txt", "old\r\n");
  const std::string name = scratch.path("ro.txt");
  // Set only after the text is written, because the attribute would refuse that write too.
  ASSERT_NE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  OpenHandles handles;
  const OpenResult read_write = open_file(name, Access::ReadWrite, Existence::CreateIfMissing);
  // Skips only when the open went through and the variable is not set. With the variable set, the
  // same result falls through to the checks below and fails the test.
  if (read_write.handle != kNoHandle &&
      std::getenv("GRAINMAP_EXPECT_READ_ONLY_ENFORCED") == nullptr) {
    handles.keep(read_write.handle);
    GTEST_SKIP() << "the host lets this user write read-only files (wine does, for root); "
                    "ReadOnlyFile.OpensForReadingOnly.WithoutOverride runs it without that right";
  }
  EXPECT_EQ(read_write.handle, kNoHandle);
  EXPECT_EQ(read_write.failure, OpenFailure::AccessDenied);
  EXPECT_EQ(read_write.reason.number, kAccessDenied);

  // CreateIfMissing with ReadOnly on an existing file just opens it; the old text read back shows
  // that nothing was emptied or created.
  const Handle read_only =
      handles.keep(open_file(name, Access::ReadOnly, Existence::CreateIfMissing).handle);
  ASSERT_NE(read_only, kNoHandle);
  EXPECT_EQ(contents(read_only), "old\r\n");
  const IoResult written = write_bytes(read_only, "new\r\n");
  EXPECT_EQ(written.failure.number, kAccessDenied);
  EXPECT_EQ(written.bytes, 0u);
}

// A standard stream whose handle was closed keeps the old value: a file opened there would
// receive what is meant for that stream.
TEST(OpenFile, NeverTakesAClosedStandardStreamsPlace) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const std::string name = scratch.path("s.txt");
  // Tells which value the host would give to the next handle: it opens the file, closes it at once
  // and returns the closed handle, good for comparing only.
  const auto next_value = [&name] {
    const HANDLE probe = ::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ::CloseHandle(probe);
    return probe;
  };
  // The test rests on the host giving a freed value out again, so that is checked first; without
  // it the open below would miss the value for no reason of its own.
  const HANDLE free_value = next_value();
  ASSERT_EQ(next_value(), free_value) << "the host does not give a freed value again";

  // Pointing the standard error slot at a free value imitates a stream whose handle was closed:
  // the slot names a value that the next plain open would receive. The real handle is put back
  // right after the open under test.
  const HANDLE saved = ::GetStdHandle(STD_ERROR_HANDLE);
  ::SetStdHandle(STD_ERROR_HANDLE, free_value);
  const OpenResult opened = open_file(name, Access::ReadOnly, Existence::MustExist);
  ::SetStdHandle(STD_ERROR_HANDLE, saved);
  OpenHandles handles;
  handles.keep(opened.handle);
  ASSERT_EQ(opened.failure, OpenFailure::None);
  EXPECT_NE(native_handle(opened.handle), free_value);
  EXPECT_EQ(contents(opened.handle), "40 20\r\n");
  // The opened file has another value and is still open, so finding this one free shows that
  // nothing opened on the way was left behind.
  EXPECT_EQ(next_value(), free_value) << "the value taken on the way is free again";
}

TEST(FileKinds, OfNamesAndHandles) {
  const testing::ScratchDirectory scratch;
  scratch.write("f.txt", "");
  ::CreateDirectoryA(scratch.path("d").c_str(), nullptr);
  EXPECT_EQ(kind_of_path(scratch.path("f.txt")), FileKind::Disk);
  EXPECT_EQ(kind_of_path(scratch.path("d")), FileKind::Directory);
  EXPECT_EQ(kind_of_path(scratch.path("missing")), FileKind::Unknown);
  // Were the name cut at its NUL, it would read as f.txt and give Disk.
  EXPECT_EQ(kind_of_path(scratch.path("f.txt") + std::string(1, '\0')), FileKind::Unknown);

  OpenHandles handles;
  const Handle file = handles.keep(
      open_file(scratch.path("f.txt"), Access::ReadWrite, Existence::MustExist).handle);
  EXPECT_EQ(kind_of_handle(file), FileKind::Disk);
  // open_file refuses directories, so the handle comes from the host, which opens a directory only
  // with FILE_FLAG_BACKUP_SEMANTICS. Access 0 is enough to ask for its kind.
  const Handle directory =
      handles.keep(::CreateFileA(scratch.path("d").c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  EXPECT_EQ(kind_of_handle(directory), FileKind::Directory);
  const Pipe pipe = make_pipe(handles);
  EXPECT_EQ(kind_of_handle(host_handle(pipe.read)), FileKind::Pipe);
  const Handle device =
      handles.keep(open_file("NUL", Access::ReadWrite, Existence::MustExist).handle);
  EXPECT_EQ(kind_of_handle(device), FileKind::Other);
  EXPECT_EQ(kind_of_handle(kNoHandle), FileKind::Unknown);
}

TEST(FileIdentity, IsTheSameForOneFileUnderAnyName) {
  const testing::ScratchDirectory scratch;
  scratch.write("a.txt", "a");
  scratch.write("b.txt", "b");
  ::CreateDirectoryA(scratch.path("d").c_str(), nullptr);
  OpenHandles handles;
  const Handle a =
      handles.keep(open_file(scratch.path("a.txt"), Access::ReadOnly, Existence::MustExist).handle);
  // Goes down into d and back up, so the text of the name differs but the file is the same. All
  // these opens are ReadOnly, which lets one file be open twice.
  const Handle a_again = handles.keep(
      open_file(scratch.path("d\\..\\a.txt"), Access::ReadOnly, Existence::MustExist).handle);
  const Handle b =
      handles.keep(open_file(scratch.path("b.txt"), Access::ReadOnly, Existence::MustExist).handle);
  ASSERT_TRUE(identity_of(a).has_value());
  EXPECT_EQ(identity_of(a), identity_of(a_again));
  EXPECT_NE(identity_of(a), identity_of(b));

  const Pipe pipe = make_pipe(handles);
  EXPECT_FALSE(identity_of(host_handle(pipe.read)).has_value());
}

TEST(AbsolutePath, FollowsTheHostsRules) {
  std::array<char, MAX_PATH> directory{};
  const DWORD length =
      ::GetCurrentDirectoryA(static_cast<DWORD>(directory.size()), directory.data());
  ASSERT_GT(length, 0u);
  std::string current(directory.data(), length);
  // The root of a drive already ends in a backslash and other directories do not; after this, a
  // file name can be appended in both cases.
  if (current.back() != '\\') current += '\\';

  std::array<char, 256> out{};
  // absolute_path returns how many characters it wrote, and 0 for a name it refuses, which becomes
  // an empty string here. The order in which the two arguments are evaluated does not matter, as
  // the array stays in place.
  const auto absolute = [&out](std::string_view name) {
    return std::string(out.data(), absolute_path(name, out));
  };
  EXPECT_EQ(absolute("s.txt"), current + "s.txt");
  // The slashes become backslashes, the dot drops out and b is cancelled by the two dots after it,
  // leaving a\s.txt.
  EXPECT_EQ(absolute("a/./b/../s.txt"), current + "a\\s.txt");
  EXPECT_EQ(absolute("C:\\x\\..\\s.txt"), "C:\\s.txt");
  EXPECT_EQ(absolute(""), "");
  EXPECT_EQ(absolute(std::string("s.txt") + std::string(1, '\0')), "");
  if (testing::runs_under_wine()) {
    EXPECT_EQ(current.substr(0, 3), "Z:\\") << "a Unix directory, as wine names it";
  }
}

TEST(AbsolutePath, IsKeptOnlyWhenItFits) {
  // 3 characters for the drive and root and 40 for the name make 43. An array of 43 takes it, so
  // no room is needed for a terminator; with 42 the result is 0, not a shortened name.
  const std::string name = "C:\\" + std::string(40, 'n');
  std::array<char, 43> exact{};
  EXPECT_EQ(absolute_path(name, exact), name.size());
  EXPECT_EQ(std::string(exact.data(), exact.size()), name);
  std::array<char, 42> short_by_one{};
  EXPECT_EQ(absolute_path(name, short_by_one), 0u);
}

TEST(ReadBytes, EndOfAPipeIsTheEndOfTheFile) {
  for (const auto read : {read_bytes, read_console}) {
    OpenHandles handles;
    const Pipe pipe = make_pipe(handles);
    DWORD written = 0;
    ::WriteFile(pipe.write, "ab", 2, &written, nullptr);
    // With the write end gone, the two bytes left in the pipe can still be read, and the next read
    // meets the end. If it stayed open, that second read would wait for data that never comes.
    handles.close(pipe.write);
    std::array<char, 16> buffer;
    const IoResult first = read(host_handle(pipe.read), buffer);
    EXPECT_EQ(std::string(buffer.data(), first.bytes), "ab");
    const IoResult end = read(host_handle(pipe.read), buffer);
    EXPECT_EQ(end.bytes, 0u);
    EXPECT_FALSE(end.failure.failed());
    EXPECT_FALSE(end.interrupted);
  }
}

TEST(ReadBytes, EndOfAFileAndAFailure) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "x");
  OpenHandles handles;
  const Handle file =
      handles.keep(open_file(scratch.path("s.txt"), Access::ReadOnly, Existence::MustExist).handle);
  std::array<char, 16> buffer;
  EXPECT_EQ(read_bytes(file, buffer).bytes, 1u);
  const IoResult end = read_bytes(file, buffer);
  EXPECT_EQ(end.bytes, 0u);
  EXPECT_FALSE(end.failure.failed());

  const Pipe pipe = make_pipe(handles);
  // The write end grants no reading: a real failure must be told as one and not pass for an end of
  // file.
  const IoResult wrong_end = read_bytes(host_handle(pipe.write), buffer);
  EXPECT_EQ(wrong_end.failure.number, kAccessDenied);
}

// The host aborts a waiting read (CancelSynchronousIo here, the interrupt key on a console):
// read_console tells it, read_bytes reads on.
TEST(ReadBytes, AbortedReadIsToldOnlyByTheConsoleRead) {
  for (const bool console : {true, false}) {
    SCOPED_TRACE(console ? "read_console" : "read_bytes");
    OpenHandles handles;
    const Pipe pipe = make_pipe(handles);
    // GetCurrentThread returns a pseudo handle that means whichever thread uses it, so the aborter
    // would cancel its own input and output. The duplicate is a real handle to this thread, where
    // the read waits.
    HANDLE reader = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &reader,
                      0, FALSE, DUPLICATE_SAME_ACCESS);
    handles.keep(reader);
    BOOL cancelled = FALSE;
    std::thread aborter([&] {
      ::Sleep(300);  // the read is waiting by then
      cancelled = ::CancelSynchronousIo(reader);
      ::Sleep(100);
      // read_bytes goes back to waiting after the abort, so it needs this byte to return at all.
      // read_console has normally returned by now, without it.
      DWORD written = 0;
      ::WriteFile(pipe.write, "x", 1, &written, nullptr);
    });
    std::array<char, 16> buffer;
    const IoResult got = console ? read_console(host_handle(pipe.read), buffer)
                                 : read_bytes(host_handle(pipe.read), buffer);
    // Joined before any check: it makes cancelled readable here, and an ASSERT that returned with
    // the thread still joinable would end the program.
    aborter.join();
    ASSERT_NE(cancelled, FALSE);
    EXPECT_FALSE(got.failure.failed());
    EXPECT_EQ(got.interrupted, console);
    EXPECT_EQ(got.bytes, console ? 0u : 1u);
  }
}

TEST(WriteBytes, WritesAllOrTellsWhy) {
  const testing::ScratchDirectory scratch;
  OpenHandles handles;
  const Handle file = handles.keep(
      open_file(scratch.path("w.txt"), Access::ReadWrite, Existence::CreateIfMissing).handle);
  const std::string record(100000, 'r');
  const IoResult written = write_bytes(file, record);
  EXPECT_EQ(written.bytes, record.size());
  EXPECT_FALSE(written.failure.failed());
  EXPECT_EQ(write_bytes(file, "").bytes, 0u);
  EXPECT_EQ(contents(file), record);

  const Pipe pipe = make_pipe(handles);
  handles.close(pipe.read);
  const IoResult broken = write_bytes(host_handle(pipe.write), "lost\r\n");
  EXPECT_EQ(broken.bytes, 0u);
  // Windows says ERROR_NO_DATA, wine ERROR_PIPE_NOT_CONNECTED.
  EXPECT_TRUE(broken.failure.number == ERROR_NO_DATA ||
              broken.failure.number == ERROR_PIPE_NOT_CONNECTED)
      << broken.failure.number;
}

// A pipe in non-blocking mode whose reader never reads takes nothing and calls it a success:
// the write once tried again without end.
TEST(WriteBytes, GivesUpOnAPipeThatKeepsTakingNothing) {
  // The process id keeps test programs that run at the same time from meeting on one pipe name.
  const std::string name =
      "\\\\.\\pipe\\grainmap-empty-writes-" + std::to_string(::GetCurrentProcessId());
  OpenHandles handles;
  const HANDLE reader = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 64, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
  handles.keep(reader);
  // SetNamedPipeHandleState needs FILE_WRITE_ATTRIBUTES on the handle, which GENERIC_WRITE is
  // joined with here to make sure of it.
  const HANDLE writer = ::CreateFileA(name.c_str(), GENERIC_WRITE | FILE_WRITE_ATTRIBUTES, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << ::GetLastError();
  handles.keep(writer);
  DWORD mode = PIPE_NOWAIT;
  ASSERT_NE(::SetNamedPipeHandleState(writer, &mode, nullptr, nullptr), 0) << ::GetLastError();
  const std::string record(100000, 'r');
  // A write that never gives up is ended by the test: its reader goes, and the pipe breaks.
  std::future<IoResult> writing =
      std::async(std::launch::async, [&] { return write_bytes(host_handle(writer), record); });
  // get() below would wait as long as the write does. Closing the reader breaks the pipe, so even
  // a write that keeps trying comes to an end and the failure is reported.
  if (writing.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the write did not give up within 20 s";
    handles.close(reader);
  }
  const IoResult written = writing.get();
  EXPECT_EQ(written.failure.number, ERROR_WRITE_FAULT);
  // Some bytes may have gone into the pipe's buffer before it stopped taking them, so the count is
  // only known to fall short of the record.
  EXPECT_LT(written.bytes, record.size());
}

TEST(Truncate, CutsAtThePositionAndTakesBackTheLastWrite) {
  const testing::ScratchDirectory scratch;
  scratch.write("grainmap.out", "an older, longer report\r\n");
  OpenHandles handles;
  const Handle report = handles.keep(
      open_file(scratch.path("grainmap.out"), Access::ReadWrite, Existence::CreateIfMissing)
          .handle);
  write_bytes(report, "  40.0  20.0 franco limoso\r\n");
  EXPECT_FALSE(truncate_at_position(report).failed());
  EXPECT_EQ(scratch.read("grainmap.out"), "  40.0  20.0 franco limoso\r\n");

  // These 17 bytes follow a line of 28, making 45; cutting off the last 17 brings the file back to
  // 28. The position goes back as well, so the write after it starts at byte 28 and leaves no gap.
  const std::string torn = "  45.0  27.0 fran";
  write_bytes(report, torn);
  EXPECT_FALSE(cut_off_last_written(report, torn.size()).failed());
  EXPECT_EQ(scratch.read("grainmap.out"), "  40.0  20.0 franco limoso\r\n");
  write_bytes(report, "next\r\n");  // goes on where the cut was
  EXPECT_EQ(scratch.read("grainmap.out"), "  40.0  20.0 franco limoso\r\nnext\r\n");

  const Pipe pipe = make_pipe(handles);
  EXPECT_TRUE(truncate_at_position(host_handle(pipe.write)).failed());
  // The file holds 34 bytes by now, so a cut of 1000 would begin before its start and must be
  // refused.
  EXPECT_TRUE(cut_off_last_written(report, 1000).failed()) << "before the start of the file";
}

TEST(CloseFile, ReleasesTheHandle) {
  const testing::ScratchDirectory scratch;
  scratch.write("s.txt", "");
  const Handle file =
      open_file(scratch.path("s.txt"), Access::ReadWrite, Existence::MustExist).handle;
  ASSERT_NE(file, kNoHandle);
  EXPECT_FALSE(close_file(file).failed());
  DWORD flags = 0;
  // Asked before the file is opened again, since the new handle could get the same value and make
  // the closed one look alive.
  EXPECT_EQ(::GetHandleInformation(native_handle(file), &flags), 0);
  const OpenResult again =
      open_file(scratch.path("s.txt"), Access::ReadWrite, Existence::MustExist);
  EXPECT_EQ(again.failure, OpenFailure::None) << "nothing holds the file any more";
  close_file(again.handle);
  // Nothing was opened since the close above, so the value still belongs to no handle and the
  // second close must say so.
  EXPECT_EQ(close_file(again.handle).number, ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace grainmap::host
