// Fuzzes read_sample over whole sample files.
//
// The first input byte chooses how the file arrives: its low three bits cap the bytes per read
// (0: no cap, else 1 to 7, as short reads on a pipe), bit 3 asks for one-byte reads (standard
// input), bit 4 bounds the buffer at its first block (a line of a block or more cannot be held:
// status 22, and the next call skips the rest of it). The rest is the file. The bound is one
// block so that the inputs reaching status 22 stay small: read one byte at a time, as standard
// input is, every byte of a long line costs a read. Beyond the sanitizers' checks it traps when
// a call breaks the contract: an outcome with a status no rule gives, or more calls than lines
// before the end of the file.
// On every line it also holds the two shortcuts to the paths they stand in for: a plain line
// reads as the full scan reads it, and a plain decimal converts as the general conversion does.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "driver/reader/memory_source.h"
#include "driver/reader/number_conversion.h"
#include "driver/reader/plain_line.h"
#include "driver/reader/sample_reader.h"
#include "driver/reader/sample_scan.h"

namespace {

struct FuzzFile {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
  std::size_t most_per_read;

  grainmap::SourceRead read(std::span<char> buffer) {
    const std::size_t n = std::min({buffer.size(), most_per_read, size - offset});
    if (n > 0) std::memcpy(buffer.data(), data + offset, n);
    offset += n;
    return {n, false};
  }
};

bool is_known_error(std::int32_t status) {
  return status == grainmap::kStatusSyntaxError || status == grainmap::kStatusConversionError ||
         status == grainmap::kStatusLineTooLong || status == grainmap::kStatusReadFailure;
}

bool same_bits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// A line the plain-line shortcut takes must read the same through the full scan alone.
void check_plain_line(std::string_view line) {
  const std::optional<grainmap::SamplePair> plain = grainmap::read_plain_pair(line);
  if (!plain) return;
  // A reader that has nothing more: the scan's first line is all it reads.
  grainmap::MemorySource nothing(std::string_view{});
  grainmap::RecordReader reader(nothing.source());
  const grainmap::SampleRead scanned = grainmap::scan_sample(reader, line);
  if (scanned.outcome.kind != grainmap::ReadOutcome::Ok ||
      !same_bits(scanned.pair.sand, plain->sand) || !same_bits(scanned.pair.clay, plain->clay)) {
    __builtin_trap();
  }
}

// Every run of number characters in the line that is a plain decimal converts to the same
// float by both paths.
void check_plain_decimals(std::string_view line) {
  constexpr std::string_view kNumberCharacters = "0123456789+-.";
  for (std::size_t at = line.find_first_of(kNumberCharacters); at != std::string_view::npos;) {
    const std::size_t end = std::min(line.find_first_not_of(kNumberCharacters, at), line.size());
    const std::string_view text = line.substr(at, end - at);
    if (const std::optional<float> plain = grainmap::plain_decimal_value(text)) {
      const grainmap::Conversion general = grainmap::detail::convert_number_in_general(text);
      if (!general.ok || !same_bits(general.value, *plain)) __builtin_trap();
    }
    at = line.find_first_of(kNumberCharacters, end);
  }
}

void check_shortcuts(std::string_view line) {
  check_plain_line(line);
  check_plain_decimals(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::size_t cap = mode & 7u;
  FuzzFile file{data + 1, size - 1, 0, cap == 0 ? std::numeric_limits<std::size_t>::max() : cap};
  const bool one_byte_reads = (mode & 8u) != 0;
  const std::size_t capacity_limit =
      (mode & 16u) != 0 ? grainmap::kReadBlockSize : std::numeric_limits<std::size_t>::max();
  grainmap::RecordReader reader({grainmap::ReadBytes::to<&FuzzFile::read>(file), one_byte_reads},
                                capacity_limit);
  const auto check_each_line = [](std::string_view line) { check_shortcuts(line); };
  reader.add_line_tap(check_each_line);

  // Every call takes at least one line, and a file of n bytes has at most n + 1 lines.
  const std::size_t most_calls = file.size + 2;
  for (std::size_t call = 0;; ++call) {
    if (call == most_calls) __builtin_trap();
    const grainmap::SampleRead read = grainmap::read_sample(reader);
    const grainmap::ReadOutcome outcome = read.outcome;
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
