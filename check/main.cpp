// grainmap-check: reads sample files as grainmap reads them and reports what in them needs a
// look: bad records, lines grainmap reads otherwise than they were meant, cut labels; and what
// they hold, class by class.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "check/command_line.h"
#include "check/finding_text.h"
#include "check/sample_check.h"
#include "check/shown_text.h"
#include "companion/program_words.h"
#include "host/error_text.h"
#include "host/files.h"
#include "sample_file/sample_file.h"

namespace grainmap::check {
namespace {

// The statuses rise with severity, EXIT_SUCCESS (0) being the lowest: check_files keeps the
// largest one it gets, so a new status must take its place in this order.
constexpr int kExitFound = 1;
constexpr int kExitTrouble = 2;  // a file that cannot be read, a wrong command line
constexpr std::string_view kProgram = "grainmap-check";
constexpr std::string_view kUsage = "Usage: grainmap-check SAMPLE_FILE...\n";
constexpr std::string_view kHelp =
    "Checks sample files before grainmap reads them. Each file is read exactly as grainmap\n"
    "reads it, and nothing is written to any file. For each file, one line per finding:\n"
    "\n"
    "  FILE:LINE: error: bad record (CAUSE): \"TEXT\"   a record grainmap reports as ERROR\n"
    "  FILE:LINE: warning: more than two values ...   \"45 30 25\": the 25 is not read\n"
    "  FILE:LINE: warning: decimal comma in ...       \"40,5 20\" is read as 40 and 5\n"
    "  FILE:LINE: warning: truth value in ...         \"falta 12\" is read as 0 and 12\n"
    "  FILE:LINE: warning: cut-off sample: ...        a last value the file's end drops\n"
    "  FILE:LINE: warning: end-of-file mark ...       lines after Ctrl-Z are not read\n"
    "  FILE:LINE: warning: cut label: ...             names cut at 41 characters\n"
    "  FILE:LINE: note: unknown texture: ...          a sample no class holds\n"
    "  FILE: warning: file name of N characters: ...  a name grainmap's prompt cuts\n"
    "  FILE:1: warning: UTF-16 text ...               every line a bad record\n"
    "  FILE:LINE: warning: a spreadsheet table, ...   a file grainmap-table reads\n"
    "\n"
    "with FIRST-LAST in place of LINE for a record over several lines; then its summary,\n"
    "one \"FILE: NAME: COUNT\" line per count: records, samples, bad records, unknown\n"
    "textures, samples in several classes, each class (a sample counts in every class that\n"
    "holds it), each kind of warning, the lines not read after Ctrl-Z, and the warnings\n"
    "about the file itself.\n"
    "\n"
    "  -h, --help     show this help and exit\n"
    "      --version  show the version and exit\n"
    "\n"
    "Exit status: 0 no bad record and no warning (notes of unknown textures do not\n"
    "count); 1 a bad record or a warning; 2 a file could not be read, or the command line\n"
    "was wrong.\n";

// Standard output gathered into blocks: a file of many findings costs few writes.
constexpr std::size_t kOutputBlock = 64 * 1024;

// Gives a fallback when the host has no text for the reason, so a message never ends in a bare ":
// ".
std::string_view reason_text(host::ErrorReason reason) {
  const std::string_view text = host::error_text(reason);
  return text.empty() ? "unknown error" : text;
}

constexpr companion::ProgramWords kWords{kProgram, kUsage, kHelp, GRAINMAP_VERSION};

void write_error_line(std::string_view text) { companion::write_error_line(kProgram, text); }

// Collects text and writes it in blocks. Nothing is written on destruction, so whoever adds text
// must end with flush(), or the last part block is lost.
class StandardOutput {
 public:
  void add(std::string_view text) {
    pending_ += text;
    // The text is appended whole before the size is tested, so a block can exceed kOutputBlock:
    // 65,500 bytes held and a line of 100 go out as one write of 65,600.
    if (pending_.size() >= kOutputBlock) flush();
  }

  // False once a write has failed; the failure is reported once, on standard error.
  bool flush() {
    // After a failure no further write is tried, which also keeps the error message from
    // repeating.
    if (failed_) return false;
    const host::IoResult wrote = host::write_bytes(host::standard_output(), pending_);
    pending_.clear();
    if (wrote.failure.failed()) {
      failed_ = true;
      write_error_line(
          concatenated({"cannot write standard output: ", reason_text(wrote.failure)}));
    }
    return !failed_;
  }

  // Tells of failures in flushes whose result was ignored, such as those add() makes in the middle
  // of a file.
  bool failed() const { return failed_; }

 private:
  std::string pending_;
  bool failed_ = false;
};

// Reports a failure as "cannot open 'FILE': REASON", the verb being "open" or "read", and returns
// the status for the caller to pass on.
int fail_on_file(StandardOutput& out, std::string_view verb, std::string_view file,
                 host::ErrorReason reason) {
  out.flush();  // what was found before the failure comes first
  write_error_line(concatenated({"cannot ", verb, " '", file, "': ", reason_text(reason)}));
  return kExitTrouble;
}

// 0 no bad record and no warning, 1 a bad record or a warning, 2 the file could not be read.
int check_file(std::string_view name, StandardOutput& out) {
  const host::OpenResult opened = open_sample_file(name);
  if (opened.failure != host::OpenFailure::None) {
    return fail_on_file(out, "open", name, opened.reason);
  }
  SampleFile file(opened.handle);
  // Called while the file is still being read, so findings can already be in `out` when a later
  // read fails.
  const auto print_finding = [&out, name](const Finding& finding) {
    out.add(finding_line(name, finding));
  };
  const auto no_record = [](const CheckedRecord&) {};
  const CheckResult result = check_samples(file.source(), print_finding, no_record, name);
  // The result only says that reading failed; the reason is kept by `file`. Findings made so far
  // stay in the output, but no summary follows, since the counts cover only part of the file.
  if (result.read_failed) return fail_on_file(out, "read", name, file.read_failure());
  out.add(summary_lines(name, result.counts));
  // Ends each file's output here, so that out.failed() in check_files covers this file too, the
  // last one included.
  out.flush();
  return result.counts.found_something() ? kExitFound : EXIT_SUCCESS;
}

int check_files(std::span<const std::string_view> files) {
  StandardOutput out;
  int status = EXIT_SUCCESS;
  for (const std::string_view file : files) {
    // A file that cannot be read does not stop the others, and the worst status wins: 0, 2, 1
    // gives 2.
    status = std::max(status, check_file(file, out));
    // Without a working output, checking further files is of no use; this status replaces whatever
    // they gave.
    if (out.failed()) return kExitTrouble;
  }
  return status;
}

// Help and version text count as output too: if it cannot be written, the status is 2 rather than
// 0.
int write_and_end(std::string_view text) {
  StandardOutput out;
  out.add(text);
  return out.flush() ? EXIT_SUCCESS : kExitTrouble;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Help: return write_and_end(concatenated({kUsage, "\n", kHelp}));
    case CommandLine::Version:
      // The literals are joined at compile time, so GRAINMAP_VERSION must be a string literal.
      return write_and_end(concatenated({kProgram, " " GRAINMAP_VERSION "\n"}));
    case CommandLine::UsageError: return companion::fail_on_usage(kWords, command.error);
    case CommandLine::Check: break;
  }
  return check_files(command.sample_files);
}

}  // namespace
}  // namespace grainmap::check

int main(int argc, char** argv) {
  // Skips the program's name. The views point into argv, which lasts as long as the program runs.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::check::run(arguments);
}
