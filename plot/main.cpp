// grainmap-plot: draws the samples of one sample file on the texture triangle, as SVG.
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "driver/sample_reader.h"
#include "host/host.h"
#include "plot/command_line.h"
#include "plot/sample_tally.h"
#include "plot/svg_plot.h"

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
  return host::write_bytes(handle, text).error == 0;
}

// "grainmap-plot: " and the text, as one line on standard error.
void write_error_line(std::string_view text) {
  write_out(host::kStandardError, std::string(kProgram) + ": " + std::string(text) + "\n");
}

int fail_on_file(std::string_view what, std::string_view file, int error) {
  const std::string_view reason = host::error_text(error);
  write_error_line("cannot " + std::string(what) + " '" + std::string(file) +
                   "': " + std::string(reason.empty() ? "unknown error" : reason));
  return kExitFailure;
}

int fail_on_usage(std::string_view error) {
  write_error_line(error);
  write_out(host::kStandardError,
            std::string(kUsage) + "Try 'grainmap-plot --help' for more information.\n");
  return kExitUsage;
}

// The sample file as the reader's byte source; the first read failure is kept for the
// message, since the reader only turns it into a bad record.
struct SampleFile {
  host::Handle handle;
  int read_error = 0;
};

host::IoResult read_sample_file(void* context, std::span<char> buffer) {
  auto& file = *static_cast<SampleFile*>(context);
  const host::IoResult result = host::read_bytes(file.handle, buffer);
  if (result.error != 0 && file.read_error == 0) file.read_error = result.error;
  return result;
}

void tally_samples(SampleFile& file, SampleTally& tally) {
  RecordReader reader({read_sample_file, &file, false});
  for (;;) {
    SamplePair pair{0.0f, 0.0f};
    const ReadOutcome outcome = read_sample(reader, pair);
    if (outcome.kind == ReadOutcome::EndOfFile) return;
    if (outcome.kind == ReadOutcome::Ok) {
      tally.add_sample(pair.sand, pair.clay);
    } else {
      tally.count_bad_record();
    }
  }
}

// What went wrong with a file: the verb of the message and the host's error number (0: nothing).
struct FileFailure {
  std::string_view verb;
  int error = 0;
};

FileFailure read_samples(std::string_view sample_file, SampleTally& tally) {
  const host::OpenResult opened =
      host::open_file(sample_file, host::Access::ReadOnly, host::Existence::MustExist);
  if (opened.error != 0) return {"open", opened.error};
  // A directory opens for reading on Linux; only its first read would fail.
  if (host::kind_of_handle(opened.handle) == host::FileKind::Directory) {
    host::close_handle(opened.handle);
    return {"read", EISDIR};
  }
  SampleFile file{opened.handle};
  tally_samples(file, tally);
  host::close_handle(opened.handle);
  return {"read", file.read_error};
}

// Writes the whole document, then cuts what an older, longer file had behind it.
int write_plot(std::string_view output_file, std::string_view document) {
  const host::OpenResult opened =
      host::open_file(output_file, host::Access::ReadWrite, host::Existence::CreateIfMissing);
  if (opened.error != 0) return opened.error;
  int error = host::write_bytes(opened.handle, document).error;
  if (error == 0) error = host::truncate_at_position(opened.handle);
  const int close_error = host::close_handle(opened.handle);
  return error != 0 ? error : close_error;
}

int plot(const CommandLine& command) {
  SampleTally tally;
  if (const FileFailure failure = read_samples(command.sample_file, tally); failure.error != 0) {
    return fail_on_file(failure.verb, command.sample_file, failure.error);
  }
  const std::string output = command.output_file.empty() ? default_output_name(command.sample_file)
                                                         : std::string(command.output_file);
  if (const int error = write_plot(output, render_plot(tally, command.sample_file)); error != 0) {
    return fail_on_file("write", output, error);
  }
  return EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Help:
      return write_out(host::kStandardOutput, std::string(kUsage) + "\n" + std::string(kHelp))
                 ? EXIT_SUCCESS
                 : kExitFailure;
    case CommandLine::Version:
      return write_out(host::kStandardOutput, std::string(kProgram) + " " GRAINMAP_VERSION "\n")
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
