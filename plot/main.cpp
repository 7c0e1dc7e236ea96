// grainmap-plot: draws the samples of one sample file on the texture triangle, as SVG.
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "companion/program_words.h"
#include "driver/reader/sample_reader.h"
#include "host/error_text.h"
#include "host/files.h"
#include "plot/command_line.h"
#include "plot/sample_tally.h"
#include "plot/svg_plot.h"
#include "sample_file/output_file.h"
#include "sample_file/sample_file.h"

namespace grainmap::plot {
namespace {

constexpr int kExitFailure = 1;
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
    "The plot goes to a new file beside FILE, renamed over FILE at the end: FILE holds what\n"
    "it held before or the whole plot, never a part. A FILE that is the sample file, under\n"
    "any name, is refused.\n"
    "\n"
    "Exit status: 0 the plot was written (standard error names the file); 1 the sample\n"
    "file could not be read or the plot not written; 2 the command line was wrong.\n";

constexpr companion::ProgramWords kWords{kProgram, kUsage, kHelp, GRAINMAP_VERSION};

void write_error_line(std::string_view text) { companion::write_error_line(kProgram, text); }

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

// The output is the sample file itself under some name (the same name, a link, another path):
// the plot would take the place of its own samples.
bool is_the_sample_file(std::string_view output_file, host::Handle samples) {
  if (host::kind_of_path(output_file) != host::FileKind::Disk) return false;
  const host::OpenResult output = host::open_for_reading_alongside(output_file);
  if (output.failure != host::OpenFailure::None) return false;
  const std::optional<host::FileIdentity> identity = host::identity_of(output.handle);
  (void)host::close_file(output.handle);
  return identity.has_value() && identity == host::identity_of(samples);
}

// The output holds its old content or the whole plot, never a part of either, also when the
// disk fills (sample_file/output_file.h).
FileFailure write_plot(std::string_view output_file, std::string_view document) {
  OutputFile output = OutputFile::open(output_file);
  output.write(document);
  return failure("write", output.finish());
}

int plot(const CommandLine& command) {
  const std::string output = command.output_file.empty() ? default_output_name(command.sample_file)
                                                         : std::string(command.output_file);
  const host::OpenResult opened = open_sample_file(command.sample_file);
  if (opened.failure != host::OpenFailure::None) {
    return fail_on_file(command.sample_file, failure("open", opened.reason));
  }
  SampleTally tally;
  {
    SampleFile file(opened.handle);
    if (is_the_sample_file(output, opened.handle)) {
      return fail_on_file(output, {"write", "it is the sample file"});
    }
    tally_samples(file, tally);
    if (file.read_failure().failed()) {
      return fail_on_file(command.sample_file, failure("read", file.read_failure()));
    }
  }
  if (const FileFailure failed = write_plot(output, render_plot(tally, command.sample_file));
      failed.failed()) {
    return fail_on_file(output, failed);
  }
  // Which file it wrote, where a plot made from a path or under a default name may be looked
  // for; on standard error, as the program's other words are.
  write_error_line("wrote '" + output + "'");
  return EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Help: return companion::show_help(kWords, kExitFailure);
    case CommandLine::Version: return companion::show_version(kWords, kExitFailure);
    case CommandLine::UsageError: return companion::fail_on_usage(kWords, command.error);
    case CommandLine::Plot: break;
  }
  return plot(command);
}

}  // namespace
}  // namespace grainmap::plot

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::plot::run(arguments);
}
