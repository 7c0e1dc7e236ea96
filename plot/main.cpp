// grainmap-plot: draws the samples of one sample file on the texture triangle, as SVG.
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/reader/sample_reader.h"
#include "host/error_text.h"
#include "host/files.h"
#include "plot/command_line.h"
#include "plot/sample_tally.h"
#include "plot/svg_plot.h"
#include "sample_file/sample_file.h"

namespace grainmap::plot {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kProgram = "grainmap-plot";
constexpr std::string_view kUsage = "Usage: grainmap-plot [-o OUT.svg] SAMPLE_FILE\n";
constexpr std::string_view kHelp =
    "Draws the samples of a sample file on the Portuguese soil texture triangle, as SVG.\n"
    "\n"
    "The sample file is read exactly as grainmap reads it: sand % then clay % per sample,\n"
    "in free form. Each sample is a dot in the colour of its first texture class; samples\n"
    "of unknown texture are crosses; records that cannot be read are counted in the caption.\n"
    "\n"
    "  -o, --output FILE  write the plot to FILE (default: the sample file's base name\n"
    "                     with .svg in place of its extension, in the current directory)\n"
    "  -h, --help         show this help and exit\n"
    "      --version      show the version and exit\n"
    "\n"
    "Exit status: 0 the plot was written; 1 the sample file could not be read or the plot\n"
    "not written; 2 the command line was wrong.\n";

bool write_out(host::Handle handle, std::string_view text) {
  return !host::write_bytes(handle, text).failure.failed();
}

// "grainmap-plot: " and the text, as one line on standard error.
void write_error_line(std::string_view text) {
  write_out(host::standard_error(), std::string(kProgram) + ": " + std::string(text) + "\n");
}

int fail_on_usage(std::string_view error) {
  write_error_line(error);
  write_out(host::standard_error(),
            std::string(kUsage) + "Try 'grainmap-plot --help' for more information.\n");
  return kExitUsage;
}

// What went wrong with a file: the verb of the message and the host's reason.
struct FileFailure {
  std::string_view verb;
  std::string_view reason;  // empty: nothing went wrong

  bool failed() const { return !reason.empty(); }
};

FileFailure failure(std::string_view verb, host::ErrorReason reason) {
  if (!reason.failed()) return {verb, {}};
  const std::string_view text = host::error_text(reason);
  return {verb, text.empty() ? "unknown error" : text};
}

int fail_on_file(std::string_view file, const FileFailure& failure) {
  write_error_line("cannot " + std::string(failure.verb) + " '" + std::string(file) +
                   "': " + std::string(failure.reason));
  return kExitFailure;
}

void tally_samples(SampleFile& file, SampleTally& tally) {
  RecordReader reader(file.source());
  for (;;) {
    const SampleRead read = read_sample(reader);
    if (read.outcome.kind == ReadOutcome::EndOfFile) return;
    if (read.outcome.kind == ReadOutcome::Ok) {
      tally.add_sample(read.pair.sand, read.pair.clay);
    } else {
      tally.count_bad_record();
    }
  }
}

FileFailure read_samples(std::string_view sample_file, SampleTally& tally) {
  const host::OpenResult opened = open_sample_file(sample_file);
  if (opened.failure != host::OpenFailure::None) return failure("open", opened.reason);
  SampleFile file(opened.handle);
  tally_samples(file, tally);
  return failure("read", file.read_failure());
}

// Writes the whole document, then cuts what an older, longer file had behind it.
FileFailure write_plot(std::string_view output_file, std::string_view document) {
  const host::OpenResult opened =
      host::open_file(output_file, host::Access::ReadWrite, host::Existence::CreateIfMissing);
  if (opened.failure != host::OpenFailure::None) return failure("write", opened.reason);
  host::ErrorReason reason = host::write_bytes(opened.handle, document).failure;
  if (!reason.failed()) reason = host::truncate_at_position(opened.handle);
  const host::ErrorReason close_reason = host::close_file(opened.handle);
  return failure("write", reason.failed() ? reason : close_reason);
}

int plot(const CommandLine& command) {
  SampleTally tally;
  if (const FileFailure failed = read_samples(command.sample_file, tally); failed.failed()) {
    return fail_on_file(command.sample_file, failed);
  }
  const std::string output = command.output_file.empty() ? default_output_name(command.sample_file)
                                                         : std::string(command.output_file);
  if (const FileFailure failed = write_plot(output, render_plot(tally, command.sample_file));
      failed.failed()) {
    return fail_on_file(output, failed);
  }
  return EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Help:
      return write_out(host::standard_output(), std::string(kUsage) + "\n" + std::string(kHelp))
                 ? EXIT_SUCCESS
                 : kExitFailure;
    case CommandLine::Version:
      return write_out(host::standard_output(), std::string(kProgram) + " " GRAINMAP_VERSION "\n")
                 ? EXIT_SUCCESS
                 : kExitFailure;
    case CommandLine::UsageError:
      return fail_on_usage(command.error);
    case CommandLine::Plot:
      break;
  }
  return plot(command);
}

}  // namespace
}  // namespace grainmap::plot

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::plot::run(arguments);
}
