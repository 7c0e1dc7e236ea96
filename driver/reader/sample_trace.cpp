#include "driver/reader/sample_trace.h"

#include "common/ieee_arithmetic.h"
#include "driver/reader/plain_line.h"

namespace grainmap {
namespace {

// Keeps what the scan tells of each value in the trace.
class TraceKeeper {
 public:
  explicit TraceKeeper(SampleTrace& trace) : trace_(trace) {}

  void see(const ScannedValue& scanned) {
    if (scanned.kind == ScannedValue::Slash) {
      trace_.slash = true;
      return;
    }
    const std::size_t at = trace_.value_count++;
    trace_.values[at] = scanned;
    trace_.values[at].truth_text = {};
    // The line may move before the call ends: the text is kept.
    trace_.truth_texts[at].assign(scanned.truth_text);
  }

 private:
  SampleTrace& trace_;
};

}  // namespace

SampleRead read_sample_traced(RecordReader& reader, SampleTrace& trace) {
  const IeeeArithmetic arithmetic;
  trace.value_count = 0;
  trace.slash = false;
  trace.last_line = {};
  trace.stopped_at = 0;
  const Record first = reader.next_record();
  if (first.kind == Record::EndOfFile) return {{ReadOutcome::EndOfFile, -1}, {}};
  if (first.kind == Record::Failure) return {{ReadOutcome::Error, first.status}, {}};
  // The common plain line: the trace the full scan would give, without it (plain_line.h).
  if (const PlainLine plain = read_plain_line(first.line); plain.ok) {
    const std::uint64_t line = reader.lines_taken();
    trace.values[0] = {ScannedValue::Number, plain.pair.sand, line, false, false, {}};
    trace.values[1] = {ScannedValue::Number, plain.pair.clay, line, false, false, {}};
    trace.value_count = 2;
    trace.last_line = first.line;
    trace.stopped_at = plain.end;
    return {{ReadOutcome::Ok, 0}, plain.pair};
  }
  TraceKeeper keeper(trace);
  const ObservedRead observed =
      scan_sample(reader, first.line, ValueObserver::to<&TraceKeeper::see>(keeper));
  trace.last_line = observed.last_line;
  trace.stopped_at = observed.stopped_at;
  return observed.read;
}

std::vector<NumberOnLine> numbers_read_on(std::string_view line, std::size_t from) {
  const IeeeArithmetic arithmetic;
  std::vector<NumberOnLine> numbers;
  scan_numbers_on_line(line, from,
                       [&numbers](const NumberOnLine& number) { numbers.push_back(number); });
  return numbers;
}

}  // namespace grainmap
