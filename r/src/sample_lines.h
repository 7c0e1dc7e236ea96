// A whole sample file read as grainmap reads it, each record with the number of its line.
//
// Contract of read_sample_lines(path):
//  1. The file is opened for reading only (sample_file/sample_file.h: also a file grainmap is
//     classifying) and read with read_sample until it ends: one entry per line of the report
//     grainmap writes for it. A sample (Ok) has its stored values and ok 1; a bad record (Error)
//     has ok 0 and values 0.0, the reading going on with the next line, as in grainmap.
//  2. line is the number, from 1, of the record's first line in the file that is not blank
//     (holds more than blanks and tabs): the blank lines before a record belong to none. Every
//     line of the file counts, blank ones and the Ctrl-Z line included.
//  3. A failure of the host to open or to read the file ends the reading with that failure and
//     the host's reason; the entries read before it are kept.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace grainmap::r {

struct SampleLines {
  std::vector<double> line;
  std::vector<float> sand;
  std::vector<float> clay;
  std::vector<std::uint8_t> ok;
  host::ErrorReason failure{};
  bool failed_to_open = false;  // else a read or the close failed
};

SampleLines read_sample_lines(std::string_view path);

}  // namespace grainmap::r
