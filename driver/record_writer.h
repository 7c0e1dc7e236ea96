// The records of the sample loop on their way to their connections.
//
// Contract:
//  1. Records go out in the order they were added, whichever connection each is for, each in
//     one write call of its own (connection.h), so that every line written survives a fatal end.
//  2. Added records wait in the writer until flush, which writes them all; adding a record for
//     which there is no room flushes first. The room is bounded: kMaxWaitingRecords records and
//     kWaitingBytes bytes, and a record may not be longer than kWaitingBytes.
//  3. A failing write ends the run with its report (fatal.h) at once: the records after it are
//     never written, so that the console never shows the warning of a sample whose report line
//     is not in the report file.
//  4. When records wait is the caller's choice: the batch loop lets them wait while reading the
//     sample file cannot block, and flushes before a read that may, and at its end. A run a
//     console event ends has its waiting records, at most those of one block of samples, lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace grainmap {

class RecordWriter {
 public:
  static constexpr std::size_t kMaxWaitingRecords = 128;
  static constexpr std::size_t kWaitingBytes = 8192;

  // Adds the record that `build` puts at the place it is given: `build(char* at)` puts at most
  // `longest` bytes there and returns the end of what it put.
  template <typename Build>
  void add(std::int32_t number, std::size_t longest, Build build) {
    char* const at = room_for(longest);
    const char* const end = build(at);
    record_added(number, longest, static_cast<std::size_t>(end - at));
  }

  void add(std::int32_t number, std::string_view record) {
    add(number, record.size(), [record](char* at) { return at + record.copy(at, record.size()); });
  }

  void flush();

 private:
  struct Waiting {
    std::int32_t number;  // the connection
    std::size_t length;
  };

  // Where the next record goes, with `longest` bytes free behind it.
  char* room_for(std::size_t longest) {
    if (longest > kWaitingBytes) std::abort();  // no record of the program is that long
    if (count_ == waiting_.size() || bytes_.size() - used_ < longest) flush();
    return bytes_.data() + used_;
  }

  void record_added(std::int32_t number, std::size_t longest, std::size_t length) {
    if (length > longest) std::abort();  // the record overran the room it was given
    waiting_[count_++] = {number, length};
    used_ += length;
  }

  std::array<char, kWaitingBytes> bytes_;
  std::array<Waiting, kMaxWaitingRecords> waiting_;
  std::size_t count_ = 0;
  std::size_t used_ = 0;
};

}  // namespace grainmap
