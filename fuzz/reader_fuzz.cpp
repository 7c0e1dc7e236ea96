// Fuzzes read_sample over whole sample files.
//
// The first input byte chooses how the file arrives: its low three bits cap the bytes per read
// (0: no cap, else 1 to 7, as short reads on a pipe), bit 3 asks for one-byte reads (standard
// input), bit 4 bounds the buffer at four blocks (a line too long to hold, status 22). The rest
// is the file. Beyond the sanitizers' checks it traps when a call breaks the contract: an
// outcome with a status no rule gives, or more calls than lines before the end of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "driver/sample_reader.h"

namespace {

struct FuzzFile {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
  std::size_t most_per_read;
};

grainmap::host::IoResult read_fuzz_file(void* context, std::span<char> buffer) {
  auto& file = *static_cast<FuzzFile*>(context);
  const std::size_t n = std::min({buffer.size(), file.most_per_read, file.size - file.offset});
  if (n > 0) std::memcpy(buffer.data(), file.data + file.offset, n);
  file.offset += n;
  return {n, 0};
}

bool is_known_error(std::int32_t status) {
  return status == grainmap::kStatusSyntaxError || status == grainmap::kStatusConversionError ||
         status == grainmap::kStatusLineTooLong || status == grainmap::kStatusReadFailure;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::size_t cap = mode & 7u;
  FuzzFile file{data + 1, size - 1, 0, cap == 0 ? std::numeric_limits<std::size_t>::max() : cap};
  const bool one_byte_reads = (mode & 8u) != 0;
  const std::size_t capacity_limit =
      (mode & 16u) != 0 ? 4 * grainmap::kReadBlockSize : std::numeric_limits<std::size_t>::max();
  grainmap::RecordReader reader({read_fuzz_file, &file, one_byte_reads}, capacity_limit);

  // Every call takes at least one line, and a file of n bytes has at most n + 1 lines.
  const std::size_t most_calls = file.size + 2;
  for (std::size_t call = 0;; ++call) {
    if (call == most_calls) __builtin_trap();
    grainmap::SamplePair pair{0.0f, 0.0f};
    const grainmap::ReadOutcome outcome = grainmap::read_sample(reader, pair);
    if (outcome.kind == grainmap::ReadOutcome::EndOfFile) {
      if (outcome.status != -1) __builtin_trap();
      break;
    }
    if (outcome.kind == grainmap::ReadOutcome::Ok && outcome.status != 0) __builtin_trap();
    if (outcome.kind == grainmap::ReadOutcome::Error && !is_known_error(outcome.status)) {
      __builtin_trap();
    }
  }
  return 0;
}
