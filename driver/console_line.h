// The file-name line, read from console input (connection 5).
//
// Contract of read_console_line(head):
//  1. Reads one byte at a time up to the line's LF, so that nothing after the line is taken
//     from console input. A CR just before the LF is not part of the line; a last line without
//     LF is still the line (a CR at its very end then stays part of it).
//  2. Stores the line's first head.size() characters in `head` and gives how many were stored;
//     the rest of `head` keeps what it held.
//  3. Fails with 24 when console input ends before a line, or the line is only 0x1A (the
//     console's end-of-file key); with 39, the host's reason saved, when a read fails.
//  4. A read the host aborted (the interrupt key) yields the processor once, so that the console
//     event's report comes first, and then reads on.
#pragma once

#include <cstddef>
#include <span>

#include "driver/connection.h"

namespace grainmap {

struct [[nodiscard]] ConsoleLine {
  std::size_t stored = 0;
  ConnectionResult result;
};

ConsoleLine read_console_line(std::span<char> head);

}  // namespace grainmap
