// A companion program's output file (a plot, a table), written so that a failure never leaves
// a part of it: the file holds what it held before, or the whole output.
//
// Contract:
//  1. OutputFile::open(path): a file on a disk, or a name still free, is written as a new file
//     beside it under a temporary name ("OUT.1.tmp", "OUT.2.tmp", ... the first free one of
//     kTemporaryNames) and renamed over it when finished. Anything else is written where it is:
//     a symbolic link (a rename would replace the link, not the file it leads to), a directory
//     (whose open fails), a pipe or a device (which a rename would take away).
//  2. write(bytes) adds bytes at the end. The first failure is kept; later writes do nothing.
//  3. finish() closes the file; a temporary is then renamed over the output, a file written in
//     place is first cut after what was written, so that an older, longer one loses its tail.
//     It gives the first failure of the open, the writes, the close or the rename.
//  4. An output not finished, or whose finish failed, takes its temporary away again when it
//     goes: the output keeps what it held.
//  5. temporary_beside(path) is the temporary's name and open for writers that write the file
//     themselves (a library that takes a file name): the caller renames it with
//     host::replace_file or removes it.
#pragma once

#include <string>
#include <string_view>

#include "host/files.h"

namespace grainmap {

inline constexpr int kTemporaryNames = 100;

struct TemporaryFile {
  std::string name;
  host::OpenResult opened;  // a new, empty file; failure with the host's reason otherwise
};

TemporaryFile temporary_beside(std::string_view path);

class OutputFile {
 public:
  static OutputFile open(std::string_view path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&&) = delete;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(std::string_view bytes);
  host::ErrorReason finish();

  // The first failure so far (of the open or a write).
  host::ErrorReason failure() const { return failure_; }

 private:
  OutputFile() = default;
  void close_and_discard();

  std::string path_;
  std::string temporary_;  // empty: written in place
  host::Handle handle_{};
  bool open_ = false;
  host::ErrorReason failure_{};
};

}  // namespace grainmap
