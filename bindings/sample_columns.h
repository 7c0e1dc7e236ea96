// A whole sample file read as grainmap reads it, in columns, for the bindings.
//
// Contract of read_sample_columns(path):
//  1. The file is opened for reading only (open_sample_file: also a file grainmap is
//     classifying) and read with read_sample until it ends: one entry per line of the report
//     grainmap writes for it. A sample (Ok) has its stored values and ok 1; a bad record (Error)
//     has ok 0 and values 0.0, the reading going on with the next line, as in grainmap.
//  2. line is the record's first line that is not blank (driver/reader/record_lines.h).
//  3. A failure of the host to open or to read the file ends the reading with that failure and
//     the host's reason; the entries read before it are kept.
//  4. Calls no interpreter: a binding may run it without its interpreter's lock.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace grainmap {

struct SampleColumns {
  std::vector<std::uint64_t> line;
  std::vector<float> sand;
  std::vector<float> clay;
  std::vector<std::uint8_t> ok;  // 0 where grainmap writes its error line; both values are 0.0
  host::ErrorReason failure{};   // why the host could not open or read the file
  bool failed_to_open = false;   // else a read or the close failed
};

SampleColumns read_sample_columns(std::string_view path);

}  // namespace grainmap
