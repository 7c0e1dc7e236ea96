// Failures of the environment: the exact report on standard error, the exit status, and what
// stays in grainmap.out. Runs the real program in a fresh directory for every case.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/fatal_report.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"

namespace grainmap::testing {
namespace {
namespace fs = std::filesystem;
using namespace std::string_literals;

// The program's module as its stack trace names it.
constexpr std::string_view kProgram = "grainmap";

// Holds a file descriptor the case needs for the length of the run (a lock, a socket).
class KeptOpen {
 public:
  explicit KeptOpen(int fd = -1) : fd_(fd) {}
  KeptOpen(KeptOpen&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  KeptOpen& operator=(KeptOpen&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~KeptOpen() {
    if (fd_ >= 0) ::close(fd_);
  }

  void write(std::string_view bytes) const {
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fd_;
};

// grainmap.out as a link to /dev/full, where every write fails. The device is one for every
// test process, and the program takes its lock on the device as on any report file: so the runs
// that write their report there take turns, by a lock of their own held for the run.
KeptOpen report_file_on_the_full_device(const Sandbox& sandbox) {
  const int turn =
      ::open("/tmp/grainmap-tests-full-device.lock", O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
  EXPECT_GE(turn, 0) << "the full device's turn: " << std::strerror(errno);
  while (turn >= 0 && ::flock(turn, LOCK_EX) != 0 && errno == EINTR) {
  }
  fs::create_symlink("/dev/full", sandbox.path("grainmap.out"));
  return KeptOpen(turn);
}

enum class ConsoleShows { BannerAndPrompt, WholeDialogue, Nothing };
enum class ReportFile { Absent, Holds, NotChecked };

struct FatalCase {
  const char* what;
  std::function<KeptOpen(const Sandbox&)> prepare;
  std::string input;
  RunOptions options;
  std::string report;  // without the stack trace; "@" stands for the sandbox's absolute path
  int exit_status;
  ConsoleShows shown = ConsoleShows::BannerAndPrompt;
  ReportFile report_file = ReportFile::Absent;
  std::string report_content{};  // what grainmap.out holds afterwards, for ReportFile::Holds
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.what; }

KeptOpen nothing(const Sandbox&) { return KeptOpen(); }

KeptOpen a_sample(const Sandbox& sandbox) {
  sandbox.write("s.txt", "40 20\n");
  return KeptOpen();
}

KeptOpen an_old_report(const Sandbox& sandbox) {
  sandbox.write("grainmap.out", "old report\r\n");
  return KeptOpen();
}

KeptOpen a_read_only_report(const Sandbox& sandbox) {
  an_old_report(sandbox);
  fs::permissions(sandbox.path("grainmap.out"), fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
  return KeptOpen();
}

KeptOpen a_unix_socket(const Sandbox& sandbox) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = sandbox.path("sock").string();
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  return KeptOpen(fd);
}

// Another process's hold on the sample file: a shared lock lets it read, but no one write.
KeptOpen a_sample_held_by_another(const Sandbox& sandbox) {
  a_sample(sandbox);
  const int fd = ::open(sandbox.path("s.txt").c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(::flock(fd, LOCK_SH), 0);
  return KeptOpen(fd);
}

std::string with_sandbox_path(std::string text, const Sandbox& sandbox) {
  const std::string dir = fs::canonical(sandbox.dir()).string();
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

// grainmap.out, and a second name for it that the user types as the sample file.
KeptOpen an_old_report_linked_as(const Sandbox& sandbox, bool symbolic) {
  an_old_report(sandbox);
  if (symbolic) {
    fs::create_symlink("grainmap.out", sandbox.path("s.txt"));
  } else {
    fs::create_hard_link(sandbox.path("grainmap.out"), sandbox.path("s.txt"));
  }
  return KeptOpen();
}

const std::string kNoSpace = "kavund: No space left on device\r\n";
const std::string kInputOutputError = "kavund: Input/output error\r\n";
const std::string kSharingConflict = "kavund: Resource temporarily unavailable\r\n";
// Files opened as on a file system that refuses every lock: the sharing rule cannot keep the
// sample file and the report file apart, the connection must.
const RunOptions kLocksRefused{.host_faults = "shared-without-lock"};
const std::string kBadDescriptor = "kavund: Bad file descriptor\r\n";
constexpr RunOptions kUnprivileged{.as_unprivileged = true};

const std::vector<FatalCase> kFatalCases = {
    {"missing sample file", nothing, "nofile\n", {},
     "kavund: severe (29): file not found, unit 10, file @/nofile\r\n", 29},
    {"blanks around the name are not part of it", nothing, "  nofile  \n", {},
     "kavund: severe (29): file not found, unit 10, file @/nofile\r\n", 29},
    {"missing directory", nothing, "nodir/s.txt\n", {},
     "kavund: severe (29): file not found, unit 10, file @/nodir/s.txt\r\n", 29},
    {"a file where a directory should be", a_sample, "s.txt/x\n", {},
     "kavund: severe (29): file not found, unit 10, file @/s.txt/x\r\n", 29},
    {"name shown as an absolute path of its own", nothing, "x/..//nofile\n", {},
     "kavund: severe (29): file not found, unit 10, file @/nofile\r\n", 29},
    {"empty name", nothing, "\n", {},
     "kavund: severe (29): file not found, unit 10, file \r\n", 29},
    {"blank name", nothing, "     \r\n", {},
     "kavund: severe (29): file not found, unit 10, file \r\n", 29},
    {"sample name a directory",
     [](const Sandbox& sandbox) {
       fs::create_directory(sandbox.path("dir"));
       return KeptOpen();
     },
     "dir\n", {},
     "kavund: severe (9): permission to access file denied, unit 10, file @/dir\r\n", 9},
    {"sample file the user may not open",
     [](const Sandbox& sandbox) {
       a_sample(sandbox);
       fs::permissions(sandbox.path("s.txt"), fs::perms::none);
       return KeptOpen();
     },
     "s.txt\n", kUnprivileged,
     "kavund: severe (9): permission to access file denied, unit 10, file @/s.txt\r\n", 9},
    {"sample file held by another process", a_sample_held_by_another, "s.txt\n", {},
     "kavund: Resource temporarily unavailable\r\n"
     "kavund: severe (30): open failure, unit 10, file @/s.txt\r\n",
     30},
    // The three standard streams and the console-event descriptor leave no room for a file.
    {"too many open files", a_sample, "s.txt\n", {.open_file_limit = 4},
     "kavund: severe (30): open failure, unit 10, file @/s.txt\r\n", 30},
    {"a NUL inside the name", nothing, "ab\0cd\n"s, {},
     "kavund: severe (43): file name specification error, unit 10, file @/ab\0cd\r\n"s, 43},
    {"symbolic-link loop",
     [](const Sandbox& sandbox) {
       fs::create_symlink("loop", sandbox.path("loop"));
       return KeptOpen();
     },
     "loop\n", {}, "kavund: severe (43): file name specification error, unit 10, file @/loop\r\n",
     43},
    {"a socket is no device to open", a_unix_socket, "sock\n", {},
     "kavund: severe (42): no such device, unit 10, file @/sock\r\n", 42},
    {"report file a directory",
     [](const Sandbox& sandbox) {
       a_sample(sandbox);
       fs::create_directory(sandbox.path("grainmap.out"));
       return KeptOpen();
     },
     "s.txt\n", {},
     "kavund: severe (9): permission to access file denied, unit 20, file @/grainmap.out\r\n", 9,
     ConsoleShows::BannerAndPrompt, ReportFile::NotChecked},
    {"report file cannot be created",
     [](const Sandbox& sandbox) {
       a_sample(sandbox);
       fs::permissions(sandbox.dir(), fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
       return KeptOpen();
     },
     "s.txt\n", kUnprivileged,
     "kavund: severe (9): permission to access file denied, unit 20, file @/grainmap.out\r\n", 9},
    {"report file typed as the sample name", an_old_report, "grainmap.out\n", {},
     "kavund: Resource temporarily unavailable\r\n"
     "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n",
     30, ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"report file a link to a full device",
     [](const Sandbox& sandbox) {
       a_sample(sandbox);
       return report_file_on_the_full_device(sandbox);
     },
     "s.txt\n", {},
     kNoSpace + "kavund: severe (38): error during write, unit 20, file @/grainmap.out\r\n",
     38, ConsoleShows::BannerAndPrompt, ReportFile::NotChecked},
    {"report file typed as the sample name where locks are refused", an_old_report,
     "grainmap.out\n", kLocksRefused,
     kSharingConflict + "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n", 30,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"report file typed by a hard link to it",
     [](const Sandbox& sandbox) { return an_old_report_linked_as(sandbox, false); }, "s.txt\n", {},
     kSharingConflict + "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n", 30,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"report file typed by a hard link to it where locks are refused",
     [](const Sandbox& sandbox) { return an_old_report_linked_as(sandbox, false); }, "s.txt\n",
     kLocksRefused,
     kSharingConflict + "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n", 30,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"report file typed by a symbolic link to it where locks are refused",
     [](const Sandbox& sandbox) { return an_old_report_linked_as(sandbox, true); }, "s.txt\n",
     kLocksRefused,
     kSharingConflict + "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n", 30,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"closing the sample file fails", a_sample, "s.txt\n", {.host_faults = "close-fails-from=1"},
     kInputOutputError + "kavund: severe (28): CLOSE error, unit 10, file @/s.txt\r\n", 28,
     ConsoleShows::WholeDialogue, ReportFile::Holds, "  40.0  20.0 franco limoso\r\n"},
    {"closing the report file fails", a_sample, "s.txt\n", {.host_faults = "close-fails-from=2"},
     kInputOutputError + "kavund: severe (28): CLOSE error, unit 20, file @/grainmap.out\r\n", 28,
     ConsoleShows::WholeDialogue, ReportFile::Holds, "  40.0  20.0 franco limoso\r\n"},
    {"read-only report file and a sample",
     [](const Sandbox& sandbox) {
       a_sample(sandbox);
       return a_read_only_report(sandbox);
     },
     "s.txt\n", kUnprivileged,
     "kavund: severe (47): write to READONLY file, unit 20, file @/grainmap.out\r\n", 47,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    // Emptying the report file of a run without samples is a write too.
    {"read-only report file and no sample",
     [](const Sandbox& sandbox) {
       sandbox.write("s.txt", "");
       return a_read_only_report(sandbox);
     },
     "s.txt\n", kUnprivileged,
     "kavund: severe (47): write to READONLY file, unit 20, file @/grainmap.out\r\n", 47,
     ConsoleShows::BannerAndPrompt, ReportFile::Holds, "old report\r\n"},
    {"standard output closed", a_sample, "s.txt\n", {.standard_output = StandardOutput::Closed},
     kBadDescriptor + "kavund: severe (38): error during write, unit 6, file CONOUT$\r\n", 38,
     ConsoleShows::Nothing},
    {"standard output full", a_sample, "s.txt\n", {.standard_output = StandardOutput::Full},
     kNoSpace + "kavund: severe (38): error during write, unit 6, file CONOUT$\r\n", 38,
     ConsoleShows::Nothing},
    // `grainmap | head -1` once head has ended: a failed write like any other, not the end of
    // the process by SIGPIPE, without a report and with the status 141.
    {"standard output a pipe without reader", a_sample, "s.txt\n",
     {.standard_output = StandardOutput::ReaderGone},
     "kavund: Broken pipe\r\nkavund: severe (38): error during write, unit 6, file CONOUT$\r\n",
     38, ConsoleShows::Nothing},
    {"standard input empty", a_sample, "", {},
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n", 24},
    {"standard input closed", a_sample, "", {.close_stdin = true},
     kBadDescriptor + "kavund: severe (39): error during read, unit 5, file CONIN$\r\n", 39},
    {"a lone end-of-file character", a_sample, "\x1A\n", {},
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n", 24},
    {"a lone end-of-file character with CR LF", a_sample, "\x1A\r\ns.txt\n", {},
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n", 24},
    {"a lone end-of-file character at the end", a_sample, "\x1A", {},
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n", 24},
    // Only a CR before an LF ends the line: one at the very end of the input is in the name.
    {"a CR at the end of the input", a_sample, "s.txt\r", {},
     "kavund: severe (29): file not found, unit 10, file @/s.txt\r\r\n", 29},
    {"an end-of-file character and a CR at the end", a_sample, "\x1A\r", {},
     "kavund: severe (29): file not found, unit 10, file @/\x1A\r\r\n", 29},
};

class FatalReport : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalReport, GivesItsReportAndStatus) {
  const FatalCase& c = GetParam();
  if (c.options.as_unprivileged) GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  Sandbox sandbox;
  const KeptOpen held = c.prepare(sandbox);
  const RunResult run = run_grainmap(sandbox, c.input, c.options);
  EXPECT_EQ(before_stack_trace(run.err), with_sandbox_path(c.report, sandbox));
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_status, c.exit_status);
  switch (c.shown) {
    case ConsoleShows::BannerAndPrompt: EXPECT_TRUE(same_text(run.out, kBannerAndPrompt)); break;
    case ConsoleShows::WholeDialogue:
      EXPECT_TRUE(same_text(run.out, kBannerAndPrompt + kClosingMessage));
      break;
    case ConsoleShows::Nothing: EXPECT_TRUE(same_text(run.out, "")); break;
  }
  switch (c.report_file) {
    case ReportFile::Absent: EXPECT_FALSE(sandbox.exists("grainmap.out")); break;
    case ReportFile::Holds:
      EXPECT_TRUE(same_text(sandbox.read("grainmap.out"), c.report_content));
      break;
    case ReportFile::NotChecked: break;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFailure, FatalReport, ::testing::ValuesIn(kFatalCases),
                         [](const ::testing::TestParamInfo<FatalCase>& param_info) {
                           std::string name = param_info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The run stopped by a file-size limit on grainmap.out: the write report and its status.
void expect_report_file_too_large(const RunResult& run, const Sandbox& sandbox) {
  EXPECT_EQ(before_stack_trace(run.err),
            with_sandbox_path(
                "kavund: File too large\r\n"
                "kavund: severe (38): error during write, unit 20, file @/grainmap.out\r\n",
                sandbox));
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_status, 38);
  EXPECT_EQ(run.out, kBannerAndPrompt);
}

const std::string kFirstLine = "  40.0  20.0 franco limoso\r\n";

TEST(FatalReportAfterLines, KeepsTheLinesAlreadyWritten) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n45 27\n");
  sandbox.write("grainmap.out", std::string(200, 'x'));
  const RunResult run =
      run_grainmap(sandbox, "s.txt\n", {.file_size_limit = kFirstLine.size()});
  expect_report_file_too_large(run, sandbox);
  EXPECT_EQ(sandbox.read("grainmap.out"), kFirstLine);
}

// Records go out in the order of the samples, whichever file they are for: the warning of a
// sample after the failing line is never shown, that of a sample before it always is.
struct WarningsAroundAFailure {
  const char* what;
  const char* samples;
  std::string report;   // what grainmap.out keeps
  std::string console;  // after the banner and prompt
};

void PrintTo(const WarningsAroundAFailure& c, std::ostream* out) { *out << c.what; }

class FatalReportAmongWarnings : public ::testing::TestWithParam<WarningsAroundAFailure> {};

TEST_P(FatalReportAmongWarnings, ShowsOnlyTheWarningsOfEarlierSamples) {
  const WarningsAroundAFailure& c = GetParam();
  Sandbox sandbox;
  sandbox.write("s.txt", c.samples);
  const RunResult run =
      run_grainmap(sandbox, "s.txt\n", {.file_size_limit = c.report.size()});
  EXPECT_EQ(before_stack_trace(run.err),
            with_sandbox_path(
                "kavund: File too large\r\n"
                "kavund: severe (38): error during write, unit 20, file @/grainmap.out\r\n",
                sandbox));
  EXPECT_EQ(run.exit_status, 38);
  EXPECT_EQ(run.out, kBannerAndPrompt + c.console);
  EXPECT_EQ(sandbox.read("grainmap.out"), c.report);
}

const std::string kUnknownLine = "  60.0  60.0 unknown texture\r\n";
const std::string kUnknownWarning = "\r\n Texture not found for  60.0 sand and  60.0 clay\r\n";

INSTANTIATE_TEST_SUITE_P(
    Orders, FatalReportAmongWarnings,
    ::testing::Values(
        WarningsAroundAFailure{"warning after the failure", "40 20\n45 27\n60 60\n", kFirstLine,
                               ""},
        WarningsAroundAFailure{"warning before the failure", "60 60\n45 27\n60 60\n",
                               kUnknownLine, kUnknownWarning}));

// A full disk in the middle of a line once left the head of that line in grainmap.out; a line
// is in the file whole or not at all. The limit is where the disk is full. A first line of which
// nothing could be written leaves the old report as it was: the file is cut only after a write.
class FullDiskInsideALine : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FullDiskInsideALine, KeepsOnlyTheWholeLinesBeforeIt) {
  const std::size_t limit = GetParam();
  const std::string old_report(200, 'x');
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n45 27\n40 20\n");
  sandbox.write("grainmap.out", old_report);
  const RunResult run = run_grainmap(sandbox, "s.txt\n", {.file_size_limit = limit});
  expect_report_file_too_large(run, sandbox);
  EXPECT_EQ(sandbox.read("grainmap.out"), limit == 0                  ? old_report
                                          : limit < kFirstLine.size() ? ""
                                                                      : kFirstLine);
}

// Before the first line's first byte; inside the first line (over the old content; all but its
// LF), and inside the second (its first byte; its CR).
INSTANTIATE_TEST_SUITE_P(Limits, FullDiskInsideALine,
                         ::testing::Values(0, 1, kFirstLine.size() - 1, kFirstLine.size() + 1,
                                           kFirstLine.size() + 50));

// Console output redirected to a file keeps whole records too when the disk fills inside one.
TEST(FullDiskInsideARecord, KeepsOnlyTheWholeConsoleRecordsBeforeIt) {
  Sandbox sandbox;
  a_sample(sandbox);
  sandbox.write(kOldOutputFile, std::string(5000, 'x'));
  const std::size_t two_records = kBannerAndPrompt.find("\r\n", 2) + 2;
  const RunResult run =
      run_grainmap(sandbox, "s.txt\n", {.standard_output = StandardOutput::OldFile,
                                        .file_size_limit = two_records + 10});
  EXPECT_EQ(before_stack_trace(run.err),
            "kavund: File too large\r\n"
            "kavund: severe (38): error during write, unit 6, file CONOUT$\r\n");
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_status, 38);
  EXPECT_EQ(sandbox.read(kOldOutputFile), kBannerAndPrompt.substr(0, two_records));
}

// A report that cannot be written is lost; the status stays, and no file receives it instead.
TEST(FatalReportLost, KeepsTheStatusAndLeavesTheFilesAlone) {
  GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  Sandbox sandbox;
  a_sample(sandbox);
  a_read_only_report(sandbox);
  const RunResult run =
      run_grainmap(sandbox, "s.txt\n", {.as_unprivileged = true, .close_stderr = true});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 47);
  EXPECT_EQ(sandbox.read("s.txt"), "40 20\n");
  EXPECT_EQ(sandbox.read("grainmap.out"), "old report\r\n");
}

// The report names the sample file by its absolute path only when that is shorter than 256
// characters; from 256 on it names it as typed. The program runs deep in the sandbox, so
// that the typed name's absolute path has the length of the case.
class FatalReportNameLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FatalReportNameLength, ShowsTheAbsolutePathOnlyBelow256Characters) {
  const std::size_t length = GetParam();
  Sandbox sandbox;
  const std::string typed = "nofile";
  const std::string sandbox_path = fs::canonical(sandbox.dir()).string();
  const std::size_t around = sandbox_path.size() + 1 + 1 + typed.size();  // the slashes too
  if (around + 1 > length) GTEST_SKIP() << "the sandbox's path is too long: " << sandbox_path;
  const std::string directory = sandbox.make_directory_of_length(length - around);
  const std::string absolute = sandbox_path + "/" + directory + "/" + typed;
  ASSERT_EQ(absolute.size(), length);
  const RunResult run =
      run_grainmap(sandbox, typed + "\n", {.working_directory = directory.c_str()});
  EXPECT_EQ(before_stack_trace(run.err), "kavund: severe (29): file not found, unit 10, file " +
                                             (length < 256 ? absolute : typed) + "\r\n");
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_status, 29);
}

INSTANTIATE_TEST_SUITE_P(AroundTheLimit, FatalReportNameLength, ::testing::Values(255, 256, 257));

// A fresh folder of /tmp with a short name ("/tmp/" and six characters), removed with all in it.
class ShortFolder {
 public:
  ShortFolder() {
    std::string pattern = "/tmp/XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ShortFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  ShortFolder(const ShortFolder&) = delete;
  ShortFolder& operator=(const ShortFolder&) = delete;

  const std::string& path() const { return path_; }

  // A folder named by `length` characters: below this folder's own length, /tmp and slashes;
  // from it on, this folder, a slash and a folder below it.
  std::string folder_of_length(std::size_t length) const {
    if (length < path_.size()) return "/tmp" + std::string(length - 4, '/');
    if (length <= path_.size() + 1) return path_ + std::string(length - path_.size(), '/');
    const std::string below = path_ + "/" + std::string(length - path_.size() - 1, 't');
    fs::create_directory(below);
    return below;
  }

 private:
  std::string path_;
};

// Where the sandboxes lie must not change a verdict: the name-length cases again, this test
// program run once for each length of TMPDIR from 5 to 80 characters with those cases alone,
// kSideBySide runs at a time.
TEST(FatalReportNameLengthAnywhere, HoldsForEveryLengthOfTheTemporaryFolder) {
  constexpr std::size_t kShortest = 5;
  constexpr std::size_t kLongest = 80;
  constexpr std::size_t kSideBySide = 4;
  const ShortFolder base;
  ASSERT_FALSE(base.path().empty()) << "no folder made in /tmp: " << std::strerror(errno);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::array<std::string, kSideBySide> lanes;
  for (std::size_t length = kShortest; length <= kLongest; ++length) {
    const std::string folder = base.folder_of_length(length);
    ASSERT_EQ(folder.size(), length);
    // A skipped case says nothing: it counts as a failure here.
    const std::string output = "run-" + std::to_string(length) + ".txt";
    lanes[length % kSideBySide] +=
        "TMPDIR='" + folder + "' '" + self +
        "' --gtest_brief=1 --gtest_filter='AroundTheLimit/FatalReportNameLength.*' >" + output +
        " 2>&1 && ! grep -q SKIPPED " + output + " || { echo 'TMPDIR=" + folder + "':; cat " +
        output + "; }\n";
  }
  std::string script;
  for (std::size_t lane = 0; lane < kSideBySide; ++lane) {
    script += "(\n" + lanes[lane] + ") >lane-" + std::to_string(lane) + ".txt &\n";
  }
  script += "wait\ncat lane-*.txt\n";
  Sandbox sandbox;
  const RunResult run = run_shell(sandbox, script);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.exit_status, 0) << run.err;
}

// A routine's code in the program file, as its symbol table gives it.
struct Routine {
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::string name;  // demangled
};

// The routines of the program file, read with the build's nm.
std::vector<Routine> routines_of(const Sandbox& sandbox, const std::string& program) {
  const RunResult listed =
      run_shell(sandbox, std::string(GRAINMAP_NM) + " -C -S --defined-only '" + program + "'");
  EXPECT_EQ(listed.exit_status, 0) << listed.err;
  static const std::regex kCodeSymbol("([0-9a-f]+) ([0-9a-f]+) [tTwWi] (.*)");
  std::vector<Routine> routines;
  std::istringstream lines(listed.out);
  std::smatch parts;
  for (std::string line; std::getline(lines, line);) {
    if (!std::regex_match(line, parts, kCodeSymbol)) continue;
    routines.push_back(
        {std::stoull(parts[1], nullptr, 16), std::stoull(parts[2], nullptr, 16), parts[3]});
  }
  return routines;
}

// The routine whose code holds a return address: one past a call that is a routine's last
// instruction still belongs to it.
const Routine* routine_at(const std::vector<Routine>& routines, std::uint64_t address) {
  for (const Routine& routine : routines) {
    if (address > routine.start && address <= routine.start + routine.size) return &routine;
  }
  return nullptr;
}

// The difference between where the program file's code is loaded in process `pid` and where
// its symbol table puts it: the start of its first mapping, for a position-independent file.
std::optional<std::uint64_t> load_bias(pid_t pid, const std::string& program) {
  std::ifstream file(program, std::ios::binary);
  Elf64_Ehdr header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  if (file && header.e_type == ET_EXEC) return 0;
  if (!file || header.e_type != ET_DYN) return std::nullopt;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  // "start-end perms offset device inode path"
  static const std::regex kMapping("([0-9a-f]+)-[0-9a-f]+ \\S+ 0+ \\S+ \\S+ +(.*)");
  std::smatch parts;
  for (std::string line; std::getline(maps, line);) {
    if (std::regex_match(line, parts, kMapping) && parts[2] == program) {
      return std::stoull(parts[1], nullptr, 16);
    }
  }
  return std::nullopt;
}

// The first call line of the trace is report_fatal's own: its code address lies in
// report_fatal, not one frame deeper (the walker's, or the host's under it) nor one shallower
// (its caller's). The program reads its samples from a FIFO, so that the test learns where its
// code is loaded while it waits there; the first report line then fails on a full device.
TEST(FatalReportStackTrace, BeginsInTheReportingRoutine) {
  if (std::string_view(GRAINMAP_NM).empty()) GTEST_SKIP() << "this build has no nm to read symbols";
  Sandbox sandbox;
  const std::string program = fs::canonical(grainmap_executable()).string();
  const std::vector<Routine> routines = routines_of(sandbox, program);
  ASSERT_TRUE(std::any_of(
      routines.begin(), routines.end(),
      [](const Routine& routine) { return routine.name.starts_with("grainmap::report_fatal("); }))
      << "no report_fatal among the " << routines.size() << " routines of " << program;
  ASSERT_EQ(::mkfifo(sandbox.path("fifo").c_str(), 0600), 0);
  const KeptOpen turn = report_file_on_the_full_device(sandbox);
  BackgroundRun run(sandbox, "fifo\n");
  KeptOpen samples;
  ASSERT_TRUE(run.wait_until(
      [&] {
        const int fifo = ::open(sandbox.path("fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        samples = KeptOpen(fifo);
        return fifo >= 0;
      },
      "opening the sample FIFO"));
  const std::optional<std::uint64_t> bias = load_bias(run.pid(), program);
  ASSERT_TRUE(bias) << "no mapping of " << program << " in process " << run.pid();
  samples.write("40 20\n");
  samples = KeptOpen();
  const RunResult ended = run.finish();
  ASSERT_EQ(
      before_stack_trace(ended.err),
      with_sandbox_path(
          kNoSpace + "kavund: severe (38): error during write, unit 20, file @/grainmap.out\r\n",
          sandbox));
  const std::optional<CallLine> first = first_call_line(ended.err);
  ASSERT_TRUE(first) << ended.err;
  EXPECT_EQ(first->module, kProgram);
  // The trace shows the low 32 bits of the address; the program's code spans far less.
  const std::uint64_t address = static_cast<std::uint32_t>(first->address - *bias);
  const Routine* routine = routine_at(routines, address);
  ASSERT_NE(routine, nullptr) << std::hex << "no routine at " << address << "\n" << ended.err;
  EXPECT_TRUE(routine->name.starts_with("grainmap::report_fatal("))
      << std::hex << "first call at " << address << ", in " << routine->name << "\n"
      << ended.err;
}

}  // namespace
}  // namespace grainmap::testing
