// read_sample: one sample, sand % then clay %, from the sample file.
//
// Contract:
//  1. Each call starts at the beginning of the next line no earlier call has taken, and ends at
//     the end of the line where it stopped, whatever the outcome.
//  2. Ok: both values were read; a value that was not given keeps what the caller stored (the
//     driver stores 0.0 before every call).
//  3. EndOfFile (status -1): the file ended before both values were found.
//  4. Error: the text cannot be read as two numbers; status 59 syntax, 64 conversion, 39 read
//     failure, 22 line too long to hold, 41 no memory.
#pragma once

#include <cstdint>

#include "driver/record_reader.h"

namespace grainmap {

struct SamplePair {
  float sand = 0.0f;
  float clay = 0.0f;
};

struct ReadOutcome {
  enum Kind : std::uint8_t { Ok, EndOfFile, Error };
  Kind kind;
  std::int32_t status;  // -1 for EndOfFile, the run-time error number for Error, 0 for Ok
};

ReadOutcome read_sample(RecordReader& reader, SamplePair& pair);

}  // namespace grainmap
