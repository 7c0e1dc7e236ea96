/*
 * Reads a sample file into parallel columns, one entry per record, until the file ends or the host
 * fails. A failed open returns at once with empty columns.
 */
#include "python/src/sample_file.h"

#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "sample_file/sample_file.h"

namespace grainmap::python {
namespace {

void add_entry(SampleColumns& columns, const SampleRead& read) {
  const bool ok = read.outcome.kind == ReadOutcome::Ok;
  // The three columns grow together, so one index means the same record in each; a bad record
  // appends 0, 0, 0.
  columns.sand.push_back(ok ? read.pair.sand : 0.0f);
  columns.clay.push_back(ok ? read.pair.clay : 0.0f);
  columns.ok.push_back(ok ? 1 : 0);
}

}  // namespace

SampleFileRead read_sample_file(std::string_view path) {
  SampleFileRead result;
  const host::OpenResult opened = open_sample_file(path);
  if (opened.failure != host::OpenFailure::None) {
    result.failure = opened.reason;
    return result;
  }
  SampleFile file(opened.handle);
  {
    // The inner scope ends the reader before the file it draws from is closed.
    RecordReader reader(file.source());
    for (;;) {
      const SampleRead read = read_sample(reader);
      // A failed read is the host's failure, not a bad record of the file.
      if (read.outcome.kind == ReadOutcome::EndOfFile || file.read_failure().failed()) break;
      add_entry(result.columns, read);
    }
  }
  const host::ErrorReason closed = file.close();
  result.failure = file.read_failure().failed() ? file.read_failure() : closed;
  return result;
}

}  // namespace grainmap::python
