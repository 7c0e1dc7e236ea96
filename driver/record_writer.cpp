/*
 * Walks the packed bytes by each record's length, one write apiece, then resets both counters to
 * reuse the room.
 */
#include "driver/record_writer.h"

#include "driver/connection.h"
#include "driver/fatal.h"

namespace grainmap {

void RecordWriter::flush() {
  std::size_t at = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    fatal_on_failure(write_on(waiting_[i].number, {bytes_.data() + at, waiting_[i].length}));
    at += waiting_[i].length;
  }
  count_ = 0;
  used_ = 0;
}

}  // namespace grainmap
