// Faults in the middle of a run: the program killed, the sample file shrinking under it. The
// real program runs in a fresh directory; the test acts on its files while it runs. Waits poll
// with a generous bound and never measure anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/dialogue.h"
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
std::string sample_lines(const std::vector<Sample>& samples, std::size_t count,
                         std::size_t width) {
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
  const bool grown = eventually([&] {
    feed_piece(fifo, turn, at);
    return size_of(sandbox.path("grainmap.out")) >= kKillAfter;
  });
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
  ASSERT_TRUE(eventually([&] { return size_of(sandbox.path("grainmap.out")) > 0; }));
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
        Shrinking{"cut between lines", kUnreachedSamples * kLineWidth, kUnreachedSamples},
        // The last line, left without its LF and its padding, still holds its sample.
        Shrinking{"cut inside a line", kUnreachedSamples * kLineWidth + 7,
                  kUnreachedSamples + 1}),
    [](const ::testing::TestParamInfo<Shrinking>& param_info) {
      std::string name = param_info.param.what;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace grainmap::testing
