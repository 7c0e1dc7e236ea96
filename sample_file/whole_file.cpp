/*
 * Reads a file into one string block by block, keeping the bytes that came before a failure.
 */
#include "sample_file/whole_file.h"

#include <span>

#include "sample_file/sample_file.h"

namespace grainmap {

WholeFile read_whole_file(std::string_view path) {
  WholeFile whole;
  const host::OpenResult opened = open_sample_file(path);
  if (opened.failure != host::OpenFailure::None) {
    whole.failure = opened.reason;
    whole.failed_to_open = true;
    return whole;
  }
  whole.identity = host::identity_of(opened.handle);
  std::size_t size = 0;
  for (;;) {
    // Each turn makes room for a full block after the bytes so far; a short read just makes the
    // next one start earlier, and the unused tail is cut off after the loop.
    whole.bytes.resize(size + kWholeFileBlock);
    const host::IoResult got =
        host::read_bytes(opened.handle, std::span(whole.bytes.data() + size, kWholeFileBlock));
    size += got.bytes;
    if (got.failure.failed()) whole.failure = got.failure;
    if (got.failure.failed() || got.bytes == 0) break;
  }
  whole.bytes.resize(size);
  const host::ErrorReason closed = host::close_file(opened.handle);
  if (!whole.failure.failed()) whole.failure = closed;
  return whole;
}

}  // namespace grainmap
