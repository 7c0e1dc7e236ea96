// Faults in the middle of a run: the program killed, the sample file shrinking under it, opens
// that the host refuses, a sample name that changes while it is opened. The real program runs
// in a fresh directory; the test acts on its files while it runs, or the host is told to show
// the fault (RunOptions::host_faults). Waits poll with a generous bound and never measure
// anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/fatal_report.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"
#include "tests/support/terminal_run.h"

namespace grainmap::testing {
namespace {
namespace fs = std::filesystem;

// One sample line and what the program makes of it.
struct Sample {
  std::string_view text;
  std::string report;  // its line in grainmap.out
  std::string shown;   // what it adds to standard output
};

// Report lines of different lengths, so that a line cut short or run together shows, and
// nothing on standard output, so that the program never waits for the test to read it.
const std::vector<Sample> kQuietSamples = {
    {"40 20", "  40.0  20.0 franco limoso\r\n", ""},
    {"45,27", "  45.0  27.0 franco/franco limoso/franco argiloso\r\n", ""},
    {"95\t2", "  95.0   2.0 arenoso\r\n", ""},
    {"20 30", "  20.0  30.0 franco argilo limoso\r\n", ""},
    {"88 6", "  88.0   6.0 arenoso franco\r\n", ""},
    {"10 50", "  10.0  50.0 argilo limoso\r\n", ""},
};

// With a warning and an error line each turn: standard output fills its pipe after a few
// thousand samples, and the program waits there until the test reads it.
const std::vector<Sample> kTalkingSamples = {
    {"40 20", "  40.0  20.0 franco limoso\r\n", ""},
    {"60 60", "  60.0  60.0 unknown texture\r\n", unknown_texture_warning(" 60.0", " 60.0")},
    {"abc 20", kErrorLine, kErrorLine},
    {"95\t2", "  95.0   2.0 arenoso\r\n", ""},
};

// The sample file of `count` samples taken in turn from `samples`, each line padded with
// blanks to `width` bytes with its LF.
std::string sample_lines(const std::vector<Sample>& samples, std::size_t count, std::size_t width) {
  std::string text;
  text.reserve(count * width);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view line = samples[i % samples.size()].text;
    text.append(line).append(width - 1 - line.size(), ' ').push_back('\n');
  }
  return text;
}

std::string expected_reports(const std::vector<Sample>& samples, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += samples[i % samples.size()].report;
  return text;
}

std::string expected_shown(const std::vector<Sample>& samples, std::size_t count) {
  std::string text = kBannerAndPrompt;
  for (std::size_t i = 0; i < count; ++i) text += samples[i % samples.size()].shown;
  return text + kClosingMessage;
}

std::size_t complete_lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::uintmax_t size_of(const fs::path& file) {
  std::error_code missing;
  const std::uintmax_t size = fs::file_size(file, missing);
  return missing ? 0 : size;
}

// Writes the next piece of the endless repetition of `turn` into the non-blocking `fifo`, if it
// fits; `at` is where the piece begins in `turn`. A piece is written whole or not at all, and
// ends somewhere else in a line each time; the program, reading faster than a piece a poll,
// reads up to that end, so that its reads end inside lines too.
void feed_piece(int fifo, const std::string& turn, std::size_t& at) {
  constexpr std::size_t kPiece = PIPE_BUF - 3;
  std::string piece = turn.substr(at, kPiece);
  while (piece.size() < kPiece) piece += turn.substr(0, kPiece - piece.size());
  if (::write(fifo, piece.data(), piece.size()) > 0) at = (at + kPiece) % turn.size();
}

constexpr std::uintmax_t kKillAfter = 256 * 1024;  // bytes of grainmap.out

// Killed in the middle of its work: the samples come through a FIFO that never ends, in short
// reads that split lines anywhere, and the kill comes right after a piece is written, while the
// program works through it.
TEST(Killed, LeavesOnlyWholeLinesEachForItsSample) {
  Sandbox sandbox;
  ASSERT_EQ(::mkfifo(sandbox.path("s.fifo").c_str(), 0600), 0);
  // Holding both ends lets the program's open return at once, and the samples never end.
  const int fifo = ::open(sandbox.path("s.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const std::string turn = sample_lines(kQuietSamples, kQuietSamples.size() * 100, 7);
  BackgroundRun program(sandbox, "s.fifo\n");
  std::size_t at = 0;
  const bool grown = program.wait_until(
      [&] {
        feed_piece(fifo, turn, at);
        return size_of(sandbox.path("grainmap.out")) >= kKillAfter;
      },
      "writing " + std::to_string(kKillAfter) + " bytes of grainmap.out");
  program.send_signal(SIGKILL);
  const RunResult run = program.finish();
  ::close(fifo);
  ASSERT_TRUE(grown) << "grainmap.out never grew to " << kKillAfter << " bytes";
  EXPECT_EQ(run.signal, SIGKILL);
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_EQ(run.err, "");
  const std::string report = sandbox.read("grainmap.out");
  EXPECT_TRUE(same_text(report, expected_reports(kQuietSamples, complete_lines(report))));
}

// Sample lines of 16 bytes: a read of a whole 4096-byte page never ends inside a line.
constexpr std::size_t kLineWidth = 16;
constexpr std::size_t kSampleCount = 1 << 15;
// Before the test reads standard output, the program gets no further than a full pipe
// (64 KiB, under 4000 samples of kTalkingSamples) and one buffer of samples beyond it: far
// short of this many samples.
constexpr std::size_t kUnreachedSamples = kSampleCount / 2;

struct Shrinking {
  const char* what;
  std::size_t new_size;
  std::size_t samples;  // how many samples the run reports; 0: as many as were read before
};

void PrintTo(const Shrinking& c, std::ostream* out) { *out << c.what; }

class SampleFileShrinks : public ::testing::TestWithParam<Shrinking> {};

TEST_P(SampleFileShrinks, EndsCleanlyAfterWholeLines) {
  const Shrinking& c = GetParam();
  Sandbox sandbox;
  sandbox.write("s.txt", sample_lines(kTalkingSamples, kSampleCount, kLineWidth));
  BackgroundRun program(sandbox, "s.txt\n");
  ASSERT_TRUE(program.wait_until([&] { return size_of(sandbox.path("grainmap.out")) > 0; },
                                 "writing its first report line"));
  ASSERT_EQ(::truncate(sandbox.path("s.txt").c_str(), static_cast<off_t>(c.new_size)), 0);
  const RunResult run = program.finish();
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  const std::string report = sandbox.read("grainmap.out");
  const std::size_t reported = complete_lines(report);
  if (c.samples != 0) {
    EXPECT_EQ(reported, c.samples);
  }
  EXPECT_GT(reported, 0u);
  EXPECT_LT(reported, kSampleCount);
  EXPECT_TRUE(same_text(report, expected_reports(kTalkingSamples, reported)));
  EXPECT_TRUE(same_text(run.out, expected_shown(kTalkingSamples, reported)));
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, SampleFileShrinks,
    ::testing::Values(
        // The samples already read are reported; reading stops at the file's new end.
        Shrinking{"emptied", 0, 0},
        Shrinking{"cut between lines", kUnreachedSamples* kLineWidth, kUnreachedSamples},
        // The last line, left without its LF and its padding, still holds its sample.
        Shrinking{"cut inside a line", kUnreachedSamples* kLineWidth + 7, kUnreachedSamples + 1}),
    [](const ::testing::TestParamInfo<Shrinking>& param_info) {
      std::string name = param_info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

const std::string kOneReportLine = "  40.0  20.0 franco limoso\r\n";
const std::string kOldReport = "old report\r\n";

// An open the host refuses once: the connect table's answer to its reason, and the read-only
// retry where the reason allows reading alone. Opens are counted from 1: the sample file's,
// then grainmap.out's.
struct RefusedOpen {
  const char* what;
  const char* faults;
  std::string report;  // without the stack trace; "@" stands for the sandbox's absolute path;
                       // empty for a run that ends normally
  int exit_status;
  std::string report_file;  // what grainmap.out holds afterwards
};

void PrintTo(const RefusedOpen& c, std::ostream* out) { *out << c.what; }

std::string with_sandbox_path(std::string text, const Sandbox& sandbox) {
  const std::string dir = fs::canonical(sandbox.dir()).string();
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, dir);
  return text;
}

class OpenRefused : public ::testing::TestWithParam<RefusedOpen> {};

TEST_P(OpenRefused, GivesTheConnectTablesAnswer) {
  const RefusedOpen& c = GetParam();
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  sandbox.write("grainmap.out", kOldReport);
  const RunResult run = run_grainmap(sandbox, "s.txt\n", {.host_faults = c.faults});
  EXPECT_EQ(run.exit_status, c.exit_status);
  if (c.report.empty()) {
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(same_text(run.out, kBannerAndPrompt + kClosingMessage));
  } else {
    EXPECT_EQ(before_stack_trace(run.err), with_sandbox_path(c.report, sandbox));
    EXPECT_TRUE(has_stack_trace_layout(run.err, "grainmap"));
    EXPECT_TRUE(same_text(run.out, kBannerAndPrompt));
  }
  EXPECT_TRUE(same_text(sandbox.read("grainmap.out"), c.report_file));
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, OpenRefused,
    ::testing::Values(
        // A write-protected medium lets the file be read: the retry opens it for reading only.
        RefusedOpen{"sample file on a read-only medium", "open-fails-once=1:EROFS", "", 0,
                    kOneReportLine},
        RefusedOpen{"report file on a read-only medium", "open-fails-once=2:EROFS",
                    "kavund: severe (47): write to READONLY file, unit 20, file "
                    "@/grainmap.out\r\n",
                    47, kOldReport},
        RefusedOpen{"too many open files", "open-fails-once=1:EMFILE",
                    "kavund: severe (30): open failure, unit 10, file @/s.txt\r\n", 30, kOldReport},
        RefusedOpen{"no such device", "open-fails-once=1:ENODEV",
                    "kavund: severe (42): no such device, unit 10, file @/s.txt\r\n", 42,
                    kOldReport},
        RefusedOpen{"name too long", "open-fails-once=1:ENAMETOOLONG",
                    "kavund: severe (43): file name specification error, unit 10, file "
                    "@/s.txt\r\n",
                    43, kOldReport},
        // A reason the table does not name is shown on a line of its own.
        RefusedOpen{"another reason", "open-fails-once=2:EIO",
                    "kavund: Input/output error\r\n"
                    "kavund: severe (30): open failure, unit 20, file @/grainmap.out\r\n",
                    30, kOldReport}),
    [](const ::testing::TestParamInfo<RefusedOpen>& param_info) {
      std::string name = param_info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The sample name is a file when it is looked at and a FIFO by the time it is opened (the host
// renames the FIFO over it right after the look). Once, the look decided the open: the FIFO was
// opened for writing too, the program became a writer of its own pipe, and the run never ended.
// The open's own answer decides now: the FIFO is read to its end.
TEST(SampleNameSwapped, ForAFifoAfterTheLookReadsTheFifoToItsEnd) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  ASSERT_EQ(::mkfifo(sandbox.path("s.fifo").c_str(), 0600), 0);
  // Both ends, so that the program's open for reading returns at once; the samples wait in it.
  const int fifo = ::open(sandbox.path("s.fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  const std::string samples = "88 6\n10 50\n";
  ASSERT_EQ(::write(fifo, samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
  BackgroundRun program(sandbox, "s.txt\n",
                        {.host_faults = "rename-after-look=s.fifo", .limits = {.deadline = 20s}});
  // grainmap.out is opened after the sample file: from then on the program holds the FIFO, and
  // the test's end may go.
  const bool connected =
      program.wait_until([&] { return sandbox.exists("grainmap.out"); }, "opening grainmap.out");
  ::close(fifo);
  const RunResult run = program.finish();
  ASSERT_TRUE(connected) << "grainmap never opened grainmap.out";
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(same_text(run.out, kBannerAndPrompt + kClosingMessage));
  EXPECT_TRUE(same_text(sandbox.read("grainmap.out"),
                        "  88.0   6.0 arenoso franco\r\n  10.0  50.0 argilo limoso\r\n"));
}

}  // namespace
}  // namespace grainmap::testing
