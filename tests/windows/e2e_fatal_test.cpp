// grainmap.exe's failures of the environment, end to end: the exact report on standard error
// (system-error texts from FormatMessage in this same host), the full 32-bit exit status, and
// what stays in grainmap.out. Runs the real program in a fresh directory for every case.
//
// Cases this host cannot be made to show here are held elsewhere, by the tables they go
// through: a write-protected medium (ERROR_WRITE_PROTECT is read as access denied, whose
// read-only retry the read-only grainmap.out below takes; host_open_failures_test.cpp), a
// drive that does not exist or a device name that cannot be opened (the same table).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/fatal_report.h"
#include "tests/support/same_text.h"
#include "tests/windows/grainmap_run.h"

namespace grainmap::testing {
namespace {

constexpr std::string_view kProgram = "grainmap.exe";

// A handle the case holds for the length of the run (another process's hold on a file).
class KeptOpen {
 public:
  explicit KeptOpen(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  KeptOpen(KeptOpen&& other) noexcept
      : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  KeptOpen& operator=(KeptOpen&&) = delete;
  ~KeptOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }

 private:
  HANDLE handle_;
};

enum class ConsoleShows : std::uint8_t { BannerAndPrompt, Nothing };
enum class ReportFile : std::uint8_t { Absent, Holds, NotChecked };

struct FatalCase {
  const char* what;
  std::function<KeptOpen(const ScratchDirectory&)> prepare;
  std::string input;
  GrainmapOptions options;
  DWORD system_error;  // the host's error whose text comes first; 0 for none
  std::string report;  // without the stack trace; "@" stands for the directory's absolute name
  std::uint32_t exit_code;
  ConsoleShows shown = ConsoleShows::BannerAndPrompt;
  ReportFile report_file = ReportFile::Absent;
  std::string report_content{};  // what grainmap.out holds afterwards, for ReportFile::Holds
};

void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.what; }

KeptOpen nothing(const ScratchDirectory&) { return KeptOpen(); }

KeptOpen a_sample(const ScratchDirectory& scratch) {
  scratch.write("s.txt", "40 20\r\n");
  return KeptOpen();
}

KeptOpen an_old_report(const ScratchDirectory& scratch) {
  scratch.write("grainmap.out", "old report\r\n");
  return KeptOpen();
}

// Another process (the test) has the file open for reading, letting others read it only.
KeptOpen held_by_another(const ScratchDirectory& scratch, const char* name) {
  const HANDLE handle = ::CreateFileA(scratch.path(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(handle, INVALID_HANDLE_VALUE) << name;
  return KeptOpen(handle);
}

std::string with_directory(std::string text, const ScratchDirectory& scratch) {
  const std::string directory = absolute_name(scratch);
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) {
    text.replace(at, 1, directory);
  }
  return text;
}

std::string expected_report(const FatalCase& c, const ScratchDirectory& scratch) {
  const std::string system_line =
      c.system_error != 0 ? "kavund: " + host_message(c.system_error) + "\r\n" : "";
  return system_line + with_directory(c.report, scratch);
}

const std::vector<FatalCase> kFatalCases = {
    {"missing sample file",
     nothing,
     "nofile\r\n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file @\\nofile\r\n",
     0xC000001D},
    {"blanks around the name are not part of it",
     nothing,
     "  nofile  \r\n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file @\\nofile\r\n",
     0xC000001D},
    {"missing directory",
     nothing,
     "nodir\\s.txt\r\n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file @\\nodir\\s.txt\r\n",
     0xC000001D},
    {"name shown in the host's own form",
     nothing,
     "x/..//nofile\r\n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file @\\nofile\r\n",
     0xC000001D},
    {"empty name",
     nothing,
     "\r\n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file \r\n",
     0xC000001D},
    {"blank name",
     nothing,
     "     \n",
     {},
     0,
     "kavund: severe (29): file not found, unit 10, file \r\n",
     0xC000001D},
    {"sample name a directory",
     [](const ScratchDirectory& scratch) {
       ::CreateDirectoryA(scratch.path("dir").c_str(), nullptr);
       return KeptOpen();
     },
     "dir\r\n",
     {},
     0,
     "kavund: severe (9): permission to access file denied, unit 10, file @\\dir\r\n",
     0xC0000009},
    {"sample file held by another process",
     [](const ScratchDirectory& scratch) {
       a_sample(scratch);
       return held_by_another(scratch, "s.txt");
     },
     "s.txt\r\n",
     {},
     ERROR_SHARING_VIOLATION,
     "kavund: severe (30): open failure, unit 10, file @\\s.txt\r\n",
     0xC000001E},
    {"report file held by another process",
     [](const ScratchDirectory& scratch) {
       a_sample(scratch);
       an_old_report(scratch);
       return held_by_another(scratch, "grainmap.out");
     },
     "s.txt\r\n",
     {},
     ERROR_SHARING_VIOLATION,
     "kavund: severe (30): open failure, unit 20, file @\\grainmap.out\r\n",
     0xC000001E,
     ConsoleShows::BannerAndPrompt,
     ReportFile::Holds,
     "old report\r\n"},
    // Connection 10 then holds grainmap.out and lets nobody else write it.
    {"report file typed as the sample name",
     an_old_report,
     "grainmap.out\r\n",
     {},
     ERROR_SHARING_VIOLATION,
     "kavund: severe (30): open failure, unit 20, file @\\grainmap.out\r\n",
     0xC000001E,
     ConsoleShows::BannerAndPrompt,
     ReportFile::Holds,
     "old report\r\n"},
    {"report file typed as the sample name in capitals",
     an_old_report,
     "GRAINMAP.OUT\r\n",
     {},
     ERROR_SHARING_VIOLATION,
     "kavund: severe (30): open failure, unit 20, file @\\grainmap.out\r\n",
     0xC000001E,
     ConsoleShows::BannerAndPrompt,
     ReportFile::Holds,
     "old report\r\n"},
    {"report file a directory",
     [](const ScratchDirectory& scratch) {
       a_sample(scratch);
       ::CreateDirectoryA(scratch.path("grainmap.out").c_str(), nullptr);
       return KeptOpen();
     },
     "s.txt\r\n",
     {},
     0,
     "kavund: severe (9): permission to access file denied, unit 20, file @\\grainmap.out\r\n",
     0xC0000009,
     ConsoleShows::BannerAndPrompt,
     ReportFile::NotChecked},
    {"standard input empty",
     a_sample,
     "",
     {},
     0,
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n",
     0xC0000018},
    {"a lone end-of-file character with CR LF",
     a_sample,
     "\x1A\r\ns.txt\r\n",
     {},
     0,
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n",
     0xC0000018},
    {"a lone end-of-file character",
     a_sample,
     "\x1A\n",
     {},
     0,
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n",
     0xC0000018},
    {"a lone end-of-file character at the end",
     a_sample,
     "\x1A",
     {},
     0,
     "kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n",
     0xC0000018},
    // A process started without a standard stream has a handle on which every call fails.
    {"no standard input",
     a_sample,
     "",
     {.standard_input = Stream::Missing},
     ERROR_INVALID_HANDLE,
     "kavund: severe (39): error during read, unit 5, file CONIN$\r\n",
     0xC0000027},
    {"no standard output",
     a_sample,
     "s.txt\r\n",
     {.standard_output = Stream::Missing},
     ERROR_INVALID_HANDLE,
     "kavund: severe (38): error during write, unit 6, file CONOUT$\r\n",
     0xC0000026,
     ConsoleShows::Nothing},
};

class FatalReport : public ::testing::TestWithParam<FatalCase> {};

TEST_P(FatalReport, GivesItsReportAndStatus) {
  const FatalCase& c = GetParam();
  const ScratchDirectory scratch;
  const KeptOpen held = c.prepare(scratch);
  const GrainmapRun run = run_grainmap(scratch, c.input, c.options);
  EXPECT_EQ(before_stack_trace(run.err), expected_report(c, scratch));
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_code, c.exit_code) << std::hex << run.exit_code;
  EXPECT_TRUE(same_text(run.out, c.shown == ConsoleShows::BannerAndPrompt ? kBannerAndPrompt : ""));
  if (c.report_file == ReportFile::Holds) {
    EXPECT_TRUE(same_text(scratch.read("grainmap.out"), c.report_content));
  } else if (c.report_file == ReportFile::Absent) {
    EXPECT_EQ(::GetFileAttributesA(scratch.path("grainmap.out").c_str()), INVALID_FILE_ATTRIBUTES);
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

// A write that the host refuses: standard output a device that is full (wine names the
// machine's /dev/full Z:\dev\full; its writes fail as on a full disk).
TEST(FatalReport, WriteToAFullDevice) {
  constexpr const char* kFullDevice = "Z:\\dev\\full";
  const ScratchDirectory scratch;
  a_sample(scratch);
  const HANDLE device = ::CreateFileA(kFullDevice, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (device == INVALID_HANDLE_VALUE) GTEST_SKIP() << "the host has no full device";
  ::CloseHandle(device);
  const GrainmapRun run = run_grainmap(
      scratch, "s.txt\r\n", {.standard_output = Stream::File, .output_file = kFullDevice});
  EXPECT_EQ(before_stack_trace(run.err),
            "kavund: " + host_message(ERROR_DISK_FULL) + "\r\n" +
                "kavund: severe (38): error during write, unit 6, file CONOUT$\r\n");
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_code, 0xC0000026u) << std::hex << run.exit_code;
}

// A read-only grainmap.out: the connect falls back to reading, and the first line written
// fails before anything is written. wine lets a user who may override permissions (root)
// write the file all the same; the suite runs this again without that right, where
// GRAINMAP_EXPECT_READ_ONLY_ENFORCED is set.
class ReadOnlyReport : public ::testing::TestWithParam<const char*> {};

TEST_P(ReadOnlyReport, FailsAtTheFirstWriteAndKeepsTheOldContent) {
  const ScratchDirectory scratch;
  scratch.write("s.txt", GetParam());
  an_old_report(scratch);
  const std::string report = scratch.path("grainmap.out");
  ASSERT_NE(::SetFileAttributesA(report.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  const HANDLE probe = ::CreateFileA(report.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    if (std::getenv("GRAINMAP_EXPECT_READ_ONLY_ENFORCED") == nullptr) {
      GTEST_SKIP() << "the host lets this user write read-only files (wine does, for root); "
                      "ReadOnlyReport.WithoutOverride runs it without that right";
    }
    FAIL() << "a read-only file opens for writing";
  }
  const GrainmapRun run = run_grainmap(scratch, "s.txt\r\n");
  EXPECT_EQ(before_stack_trace(run.err),
            with_directory(
                "kavund: severe (47): write to READONLY file, unit 20, file @\\grainmap.out\r\n",
                scratch));
  EXPECT_TRUE(has_stack_trace_layout(run.err, kProgram));
  EXPECT_EQ(run.exit_code, 0xC000002Fu) << std::hex << run.exit_code;
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_EQ(scratch.read("grainmap.out"), "old report\r\n");
}

// With a sample, the report line is the first write; without one, emptying the file is.
INSTANTIATE_TEST_SUITE_P(Samples, ReadOnlyReport, ::testing::Values("40 20\r\n", ""),
                         [](const ::testing::TestParamInfo<const char*>& param_info) {
                           return std::string(*param_info.param == '\0' ? "NoSample" : "ASample");
                         });

}  // namespace
}  // namespace grainmap::testing
