#include "sample_lines.h"

#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "sample_file/sample_file.h"

namespace grainmap::r {
namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Tells the number of the first line that is not blank since the last start().
class FirstLine {
 public:
  explicit FirstLine(const RecordReader& reader) : reader_(reader) {}

  void start() { first_ = 0; }

  // The record's first line that is not blank; the line the call stopped on when it took none.
  std::uint64_t of_record() const { return first_ != 0 ? first_ : reader_.lines_taken(); }

  static void see(void* context, std::string_view line) {
    auto& self = *static_cast<FirstLine*>(context);
    if (self.first_ == 0 && !is_blank(line)) self.first_ = self.reader_.lines_taken();
  }

 private:
  const RecordReader& reader_;
  std::uint64_t first_ = 0;
};

void add_entry(SampleLines& lines, std::uint64_t line, const SampleRead& read) {
  const bool ok = read.outcome.kind == ReadOutcome::Ok;
  lines.line.push_back(static_cast<double>(line));
  lines.sand.push_back(ok ? read.pair.sand : 0.0f);
  lines.clay.push_back(ok ? read.pair.clay : 0.0f);
  lines.ok.push_back(ok ? 1 : 0);
}

}  // namespace

SampleLines read_sample_lines(std::string_view path) {
  SampleLines result;
  const host::OpenResult opened = open_sample_file(path);
  if (opened.failure != host::OpenFailure::None) {
    result.failure = opened.reason;
    result.failed_to_open = true;
    return result;
  }
  SampleFile file(opened.handle);
  {
    RecordReader reader(file.source());
    FirstLine first_line(reader);
    reader.set_line_tap({FirstLine::see, &first_line});
    for (;;) {
      first_line.start();
      const SampleRead read = read_sample(reader);
      // A failed read is the host's failure, not a bad record of the file.
      if (read.outcome.kind == ReadOutcome::EndOfFile || file.read_failure().failed()) break;
      add_entry(result, first_line.of_record(), read);
    }
  }
  const host::ErrorReason closed = file.close();
  result.failure = file.read_failure().failed() ? file.read_failure() : closed;
  return result;
}

}  // namespace grainmap::r
