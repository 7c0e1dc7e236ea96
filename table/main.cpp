// grainmap-table: reads spreadsheet tables of soil samples and writes each back with the
// texture classes of its samples in two more columns.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "companion/program_words.h"
#include "host/error_text.h"
#include "host/files.h"
#include "sample_file/output_file.h"
#include "sample_file/whole_file.h"
#include "table/classified_table.h"
#include "table/command_line.h"

namespace grainmap::table {
namespace {

// The statuses grow with gravity, and run keeps the greatest over all files: a new status must fit
// that order.
constexpr int kExitFound = 1;
constexpr int kExitTrouble = 2;  // a file that cannot be read or written, a wrong command line
constexpr std::string_view kProgram = "grainmap-table";
constexpr std::string_view kUsage = "Usage: grainmap-table [OPTION]... TABLE_FILE...\n";
constexpr std::string_view kHelp =
    "Reads tables of soil samples, as spreadsheets save them (a header row, a sample id,\n"
    "\";\", \",\" or tabs between cells, decimal points or commas, quoted cells, UTF-8 or\n"
    "UTF-16), and writes each table back with two columns added: texture, the classes of\n"
    "the Portuguese soil texture triangle that hold the sample, and texture_en, the same in\n"
    "English. Everything else is written as it was, byte for byte.\n"
    "\n"
    "The columns are found by their names, in Portuguese or English, with case, accents,\n"
    "units and blanks ignored: sand (areia, sand), or coarse and fine sand (areia grossa and\n"
    "areia fina, added), silt (limo, silte, silt), clay (argila, clay), the sample id\n"
    "(amostra, sample, id). Each value is stored as grainmap stores the same number written\n"
    "with a decimal point, and classified as grainmap classifies it.\n"
    "\n"
    "  -o, --output FILE        write the table to FILE (one table file only); default:\n"
    "                           NAME-texture.EXT beside the table file\n"
    "      --grainmap-out FILE  also write FILE, the report grainmap writes for the same\n"
    "                           values (one table file only)\n"
    "      --delimiter D        the cells' delimiter: \";\", \",\" or \"tab\" (default: from\n"
    "                           the header row)\n"
    "      --decimal M          the decimal mark: \"point\" or \"comma\" (default: from the\n"
    "                           numbers)\n"
    "      --units U            \"percent\" (default), \"g/kg\" or \"fraction\"\n"
    "      --sand COL           the sand column, by its header name or its number from 1\n"
    "      --coarse-sand COL    coarse sand, added to --fine-sand COL\n"
    "      --silt COL           the silt column\n"
    "      --clay COL           the clay column\n"
    "      --id COL             the sample id column\n"
    "  -h, --help               show this help and exit\n"
    "      --version            show the version and exit\n"
    "\n"
    "Findings go to standard error, one line each:\n"
    "\n"
    "  FILE:LINE: error: column 5 \"Argila (%)\": \"n.d.\" is not a number: the row gets no class\n"
    "  FILE:LINE: warning: sand, silt and clay add up to 1000, not 100: ...\n"
    "\n"
    "A row without a class gets the two cells empty. The table is written to a new file\n"
    "beside its output, renamed over it when complete, and never over the table file.\n"
    "\n"
    "Exit status: 0 every row got a class (or a clean \"unknown texture\"); 1 a finding was\n"
    "made; 2 a file could not be read or written, its columns were not found, or the command\n"
    "line was wrong.\n";

constexpr companion::ProgramWords kWords{kProgram, kUsage, kHelp, GRAINMAP_VERSION};

// What is written to standard error gathered into blocks: a table of many findings costs
// few writes.
constexpr std::size_t kErrorBlock = 64 * 1024;

// One object serves the whole run, so messages about several files come out in the order they were
// made. Text short of a block waits here until the destructor flushes it.
class StandardError {
 public:
  ~StandardError() { flush(); }

  // The text is appended whole before the size is looked at: a block may grow past kErrorBlock,
  // but no added text is split between two flushes.
  void add(std::string_view text) {
    pending_ += text;
    if (pending_.size() >= kErrorBlock) flush();
  }

  void line(std::string_view text) {
    add(kProgram);
    add(": ");
    add(text);
    add("\n");
  }

  // The result is dropped on purpose: standard error that cannot be written changes neither the
  // exit status nor the tables' output.
  void flush() {
    (void)host::write_bytes(host::standard_error(), pending_);
    pending_.clear();
  }

 private:
  std::string pending_;
};

std::string quoted_name(std::string_view name) { return std::string("'").append(name).append("'"); }

// An output file opened when its first bytes come, so that a table that cannot be read leaves
// no trace of it.
class LazyOutput {
 public:
  // The path is copied, because the file may be opened long after the constructor returns.
  explicit LazyOutput(std::string_view path) : path_(path) {}

  void write(std::string_view bytes) {
    if (!file_) file_.emplace(OutputFile::open(path_));
    file_->write(bytes);
  }

  // Opens the file here when no bytes came, so a finished output exists even if it is empty. write
  // returns nothing, so the reason given here is how the caller learns of a failure.
  host::ErrorReason finish() {
    if (!file_) file_.emplace(OutputFile::open(path_));
    return file_->finish();
  }

 private:
  std::string path_;
  std::optional<OutputFile> file_;
};

// The output leads to the table file itself, under whatever name: writing it would take the
// place of the table.
bool is_the_table_file(std::string_view output, const std::optional<host::FileIdentity>& table) {
  // Without an identity for the table there is nothing to compare, and an output that is not a
  // disk file cannot take its place.
  if (!table || host::kind_of_path(output) != host::FileKind::Disk) return false;
  const host::OpenResult opened = host::open_for_reading_alongside(output);
  // An output that cannot be opened for reading counts as another file, so a path with no file yet
  // passes the check.
  if (opened.failure != host::OpenFailure::None) return false;
  const std::optional<host::FileIdentity> identity = host::identity_of(opened.handle);
  (void)host::close_file(opened.handle);
  // table holds a value here, so an output whose identity could not be had compares as different.
  return identity == table;
}

// Returns the status as well as reporting, so that a caller reports and leaves in one statement.
int fail_on_file(StandardError& err, std::string_view verb, std::string_view file,
                 std::string_view reason) {
  err.line(std::string("cannot ").append(verb).append(" ") + quoted_name(file) + ": " +
           std::string(reason));
  return kExitTrouble;
}

// Works in a fixed order: read the whole file, compare the outputs with it, write the pieces, then
// finish the outputs. The comparison must come before the first write, and `whole` must live until
// the table is written, since its bytes are what the table is read from.
int classify_file(std::string_view file, const CommandLine& command, StandardError& err) {
  const WholeFile whole = read_whole_file(file);
  if (whole.failure.failed()) {
    return fail_on_file(err, whole.failed_to_open ? "open" : "read", file,
                        host::reason_words(whole.failure));
  }
  const std::string output =
      command.output.empty() ? default_output_name(file) : std::string(command.output);
  // Both outputs are checked, the default name included. An empty grainmap_out means that no
  // report was asked for.
  for (const std::string_view written : {std::string_view(output), command.grainmap_out}) {
    if (!written.empty() && is_the_table_file(written, whole.identity)) {
      return fail_on_file(err, "write", written, "it is the table file");
    }
  }
  LazyOutput table(output);
  // Made even when no report is wanted. It then has an empty path, which is why finish, which
  // would open it, is called below only when there is a path.
  LazyOutput report(command.grainmap_out);
  const auto to_table = [&table](std::string_view piece) { table.write(piece); };
  const auto to_report = [&report](std::string_view piece) { report.write(piece); };
  const auto to_error = [&err, file](const Finding& finding) {
    err.add(finding_line(file, finding));
  };
  const TableSummary summary = write_classified_table(
      whole.bytes, command.options, {to_table, to_report, to_error, !command.grainmap_out.empty()});
  // Leaves before finish is called: finish would create an output file for a table that could not
  // be opened.
  if (!summary.opened.ok()) {
    err.line("cannot read " + quoted_name(file) + " as a table: " + summary.opened.message);
    return kExitTrouble;
  }
  // The table is finished before the report, so when the table fails the report is not finished
  // either.
  if (const host::ErrorReason failed = table.finish(); failed.failed()) {
    return fail_on_file(err, "write", output, host::reason_words(failed));
  }
  if (!command.grainmap_out.empty()) {
    if (const host::ErrorReason failed = report.finish(); failed.failed()) {
      return fail_on_file(err, "write", command.grainmap_out, host::reason_words(failed));
    }
  }
  // Findings do not hold back the output: by now the files are finished, and the status alone
  // tells that something was found.
  return summary.found_something() ? kExitFound : EXIT_SUCCESS;
}

// Help or version text that cannot be written gives kExitTrouble, so a script that captures it can
// tell.
int write_and_end(std::string_view text) {
  return host::write_bytes(host::standard_output(), text).failure.failed() ? kExitTrouble
                                                                           : EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  // Destroyed when run returns, which flushes the last messages before main ends.
  StandardError err;
  switch (command.action) {
    case CommandLine::Help: return write_and_end(std::string(kUsage) + "\n" + std::string(kHelp));
    case CommandLine::Version:
      return write_and_end(std::string(kProgram) + " " GRAINMAP_VERSION "\n");
    case CommandLine::UsageError: return companion::fail_on_usage(kWords, command.error);
    case CommandLine::Classify: break;
  }
  int status = EXIT_SUCCESS;
  for (const std::string_view file : command.files) {
    // A file that fails does not stop the ones after it. Statuses 0, 2 and 1 for three files give
    // 2 for the run.
    status = std::max(status, classify_file(file, command, err));
  }
  return status;
}

}  // namespace
}  // namespace grainmap::table

int main(int argc, char** argv) {
  // Leaves out the program's name. The views point into argv, which lasts as long as main.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::table::run(arguments);
}
