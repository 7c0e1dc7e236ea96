// A sample file on disk as the reader's byte source, for the companion programs and the
// bindings (grainmap itself reads its sample file through its connection 10).
//
// Contract:
//  1. open_sample_file opens the file for reading only; it must exist and is never created. It
//     takes no part in the sharing rule (host::open_for_reading_alongside): it reads a sample
//     file that grainmap is classifying, and a grainmap started meanwhile still opens it.
//  2. SampleFile takes over the open handle and closes it when it goes, unless close() did.
//  3. source() is the ByteSource to give a RecordReader: one host read per call, each
//     interruption retried. The first read that fails is kept as read_failure(): the reader
//     only tells that reading failed, a program's message tells why. A directory that opens
//     (POSIX) fails at its first read ("Is a directory").
#pragma once

#include "driver/reader/record_reader.h"
#include "host/files.h"

namespace grainmap {

host::OpenResult open_sample_file(std::string_view path);

class SampleFile {
 public:
  explicit SampleFile(host::Handle handle) : handle_(handle) {}
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  ~SampleFile();

  ByteSource source() { return {ReadBytes::to<&SampleFile::read>(*this)}; }

  host::ErrorReason read_failure() const { return read_failure_; }

  // Closes the file now; the host's reason when that fails.
  host::ErrorReason close();

 private:
  SourceRead read(std::span<char> buffer);

  host::Handle handle_;
  host::ErrorReason read_failure_{};
};

}  // namespace grainmap
