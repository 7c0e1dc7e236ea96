/*
 * Reads a sample file to its end into parallel columns, one entry per sample. A bad record becomes
 * an entry with ok 0 and zero values, and reading goes on. A failed open returns empty columns; a
 * failed read or close is reported beside the entries gathered so far.
 */
#include "bindings/sample_columns.h"

#include "driver/reader/record_lines.h"
#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "sample_file/sample_file.h"

namespace grainmap {
namespace {

void add_entry(SampleColumns& columns, std::uint64_t line, const SampleRead& read) {
  const bool ok = read.outcome.kind == ReadOutcome::Ok;
  columns.line.push_back(line);
  columns.sand.push_back(ok ? read.pair.sand : 0.0f);
  columns.clay.push_back(ok ? read.pair.clay : 0.0f);
  columns.ok.push_back(ok ? 1 : 0);
}

}  // namespace

SampleColumns read_sample_columns(std::string_view path) {
  SampleColumns columns;
  const host::OpenResult opened = open_sample_file(path);
  if (opened.failure != host::OpenFailure::None) {
    columns.failure = opened.reason;
    columns.failed_to_open = true;
    return columns;
  }
  SampleFile file(opened.handle);
  {
    // The block ends the reader and its line tracker before their file is closed.
    RecordReader reader(file.source());
    RecordLines lines(reader);
    for (;;) {
      lines.start();
      const SampleRead read = read_sample(reader);
      // A failed read is the host's failure, not a bad record of the file.
      if (read.outcome.kind == ReadOutcome::EndOfFile || file.read_failure().failed()) break;
      add_entry(columns, lines.first(), read);
    }
  }
  const host::ErrorReason closed = file.close();
  // A read failure came first, so it outranks one from closing.
  columns.failure = file.read_failure().failed() ? file.read_failure() : closed;
  return columns;
}

}  // namespace grainmap
