// A whole sample file read as grainmap reads it: one entry per line of its report.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace grainmap::python {

struct SampleColumns {
  std::vector<float> sand;
  std::vector<float> clay;
  std::vector<std::uint8_t> ok;  // 0 where grainmap writes its error line; both values are 0.0
};

struct SampleFileRead {
  SampleColumns columns;
  host::ErrorReason failure{};  // why the host could not open or read the file
};

// Opens `path` for reading (open_sample_file: also a file grainmap is classifying), takes
// samples with read_sample until the end of the file, and closes it. A sample read is an entry with
// ok 1; a bad record (Error) an entry with ok 0, the reading going on with the next line, as in
// grainmap. A failure of the host to open or to read the file ends the reading with that failure;
// the entries read before it are kept. Runs without the interpreter lock.
SampleFileRead read_sample_file(std::string_view path);

}  // namespace grainmap::python
