#include "driver/sample_reader.h"

#include <charconv>

namespace grainmap {
namespace {

constexpr std::int32_t kStatusSyntax = 59;

bool is_separator(char c) { return c == ' ' || c == '\t'; }

// A first reader: two numbers on one line, separated by blanks, tabs or one comma.
bool parse_pair(std::string_view line, SamplePair& pair) {
  const char* at = line.data();
  const char* const end = at + line.size();
  float values[2];
  for (float& value : values) {
    bool comma = false;
    while (at != end && (is_separator(*at) || (*at == ',' && !comma && &value != values))) {
      comma = comma || *at == ',';
      ++at;
    }
    const auto [stop, error] = std::from_chars(at, end, value);
    if (error != std::errc()) return false;
    at = stop;
  }
  pair = {values[0], values[1]};
  return true;
}

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

ReadOutcome read_sample(RecordReader& reader, SamplePair& pair) {
  for (;;) {
    const Record record = reader.next_record();
    if (record.kind == Record::EndOfFile) return {ReadOutcome::EndOfFile, -1};
    if (record.kind == Record::Failure) return {ReadOutcome::Error, record.status};
    if (is_blank(record.line)) continue;
    if (!parse_pair(record.line, pair)) return {ReadOutcome::Error, kStatusSyntax};
    return {ReadOutcome::Ok, 0};
  }
}

}  // namespace grainmap
