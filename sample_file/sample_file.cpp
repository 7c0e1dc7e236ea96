/*
 * Opens a sample file and hands its bytes to a reader, keeping the first read failure for the
 * program's message.
 */
#include "sample_file/sample_file.h"

namespace grainmap {

host::OpenResult open_sample_file(std::string_view path) {
  return host::open_for_reading_alongside(path);
}

SampleFile::~SampleFile() {
  if (handle_ != host::kNoHandle) (void)host::close_file(handle_);
}

host::ErrorReason SampleFile::close() {
  const host::ErrorReason closed = host::close_file(handle_);
  // Marks the handle as gone even when the close failed, so the destructor does not close it
  // again.
  handle_ = host::kNoHandle;
  return closed;
}

SourceRead SampleFile::read(std::span<char> buffer) {
  const host::IoResult got = host::read_bytes(handle_, buffer);
  if (got.failure.failed() && !read_failure_.failed()) read_failure_ = got.failure;
  return {got.bytes, got.failure.failed()};
}

}  // namespace grainmap
