#include "python/src/sample_file.h"

#include <span>

#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "host/files.h"

namespace grainmap::python {
namespace {

// The open file, as the reader's byte source. It keeps the host's reason when a read fails, and
// is closed however the reading ends (running out of memory included).
class OpenSampleFile {
 public:
  explicit OpenSampleFile(host::Handle handle) : handle_(handle) {}
  OpenSampleFile(const OpenSampleFile&) = delete;
  OpenSampleFile& operator=(const OpenSampleFile&) = delete;
  ~OpenSampleFile() {
    if (handle_ != host::kNoHandle) host::close_file(handle_);
  }

  ByteSource source() { return {read, this, false}; }
  host::ErrorReason read_failure() const { return read_failure_; }

  host::ErrorReason close() {
    const host::ErrorReason closed = host::close_file(handle_);
    handle_ = host::kNoHandle;
    return closed;
  }

 private:
  static SourceRead read(void* context, std::span<char> buffer) {
    auto& file = *static_cast<OpenSampleFile*>(context);
    const host::IoResult got = host::read_bytes(file.handle_, buffer);
    if (got.failure.failed()) {
      file.read_failure_ = got.failure;
      return {0, true};
    }
    return {got.bytes, false};
  }

  host::Handle handle_;
  host::ErrorReason read_failure_{};
};

void add_entry(SampleColumns& columns, const SampleRead& read) {
  const bool ok = read.outcome.kind == ReadOutcome::Ok;
  columns.sand.push_back(ok ? read.pair.sand : 0.0f);
  columns.clay.push_back(ok ? read.pair.clay : 0.0f);
  columns.ok.push_back(ok ? 1 : 0);
}

}  // namespace

SampleFileRead read_sample_file(std::string_view path) {
  SampleFileRead result;
  const host::OpenResult opened =
      host::open_file(path, host::Access::ReadOnly, host::Existence::MustExist);
  if (opened.failure != host::OpenFailure::None) {
    result.failure = opened.reason;
    return result;
  }
  OpenSampleFile file(opened.handle);
  {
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
