/*
 * Writes a program's output through a temporary file that replaces the target only on success, or
 * in place where a rename would not do. open() picks the way, and an empty temporary_ stands for
 * in place from then on. The steps share one kept failure_, which finish() consults before it cuts
 * or renames; the destructor discards what finish() has not settled.
 */
#include "sample_file/output_file.h"

#include <utility>

namespace grainmap {

TemporaryFile temporary_beside(std::string_view path) {
  TemporaryFile temporary;
  for (int number = 1; number <= kTemporaryNames; ++number) {
    temporary.name = std::string(path) + "." + std::to_string(number) + ".tmp";
    temporary.opened =
        host::open_file(temporary.name, host::Access::ReadWrite, host::Existence::MustNotExist);
    // Only a taken name leads to the next number; success or another failure ends the search. With
    // all names taken, the last failure is returned.
    if (temporary.opened.reason != host::name_taken()) break;
  }
  return temporary;
}

OutputFile OutputFile::open(std::string_view path) {
  OutputFile output;
  output.path_ = path;
  const host::FileKind kind = host::kind_of_path(path);
  const bool replaced_whole = (kind == host::FileKind::Disk || kind == host::FileKind::Unknown) &&
                              !host::is_symbolic_link(path);
  host::OpenResult opened;
  if (replaced_whole) {
    TemporaryFile temporary = temporary_beside(path);
    opened = temporary.opened;
    // Kept only when this call created the file: the destructor removes what temporary_ names,
    // which could otherwise be someone else's file.
    if (opened.failure == host::OpenFailure::None) output.temporary_ = std::move(temporary.name);
  } else {
    opened = host::open_file(path, host::Access::ReadWrite, host::Existence::CreateIfMissing);
  }
  if (opened.failure != host::OpenFailure::None) {
    output.failure_ = opened.reason;
    return output;
  }
  output.handle_ = opened.handle;
  output.open_ = true;
  return output;
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)),
      handle_(other.handle_),
      open_(std::exchange(other.open_, false)),
      failure_(other.failure_) {
  // A moved-from string may keep its text, and other's destructor would then remove the file this
  // object now owns.
  other.temporary_.clear();
}

OutputFile::~OutputFile() { close_and_discard(); }

void OutputFile::write(std::string_view bytes) {
  if (!open_ || failure_.failed() || bytes.empty()) return;
  failure_ = host::write_bytes(handle_, bytes).failure;
}

host::ErrorReason OutputFile::finish() {
  if (!open_) return failure_;
  if (!failure_.failed() && temporary_.empty()) failure_ = host::truncate_at_position(handle_);
  // Cleared before the close, so neither a second finish() nor the destructor closes the handle
  // again.
  open_ = false;
  const host::ErrorReason closed = host::close_file(handle_);
  if (!failure_.failed()) failure_ = closed;
  if (!temporary_.empty()) {
    if (!failure_.failed()) failure_ = host::replace_file(temporary_, path_);
    if (failure_.failed()) (void)host::remove_file(temporary_);
    temporary_.clear();
  }
  return failure_;
}

void OutputFile::close_and_discard() {
  if (open_) {
    open_ = false;
    (void)host::close_file(handle_);
  }
  if (!temporary_.empty()) {
    (void)host::remove_file(temporary_);
    temporary_.clear();
  }
}

}  // namespace grainmap
