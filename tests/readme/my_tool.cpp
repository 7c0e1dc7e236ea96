// A user's tool on the installed libraries, as README.md's "Install" section has it: reads
// samples from standard input with the sample reader and prints each one's classes.
#include <cstdio>
#include <span>
#include <string_view>

// The headers that the README's "Install" section names, written by find_package_test.sh.
#include "readme_headers.h"

namespace {

grainmap::SourceRead read_standard_input(void*, std::span<char> buffer) {
  const std::size_t bytes = std::fread(buffer.data(), 1, buffer.size(), stdin);
  return {bytes, std::ferror(stdin) != 0};
}

const auto kIgnore = [](std::string_view) {};

}  // namespace

int main() {
  grainmap::RecordReader reader({read_standard_input, nullptr, false});
  for (;;) {
    const grainmap::SampleRead read = grainmap::read_sample(reader);
    if (read.outcome.kind == grainmap::ReadOutcome::EndOfFile) return 0;
    if (read.outcome.kind == grainmap::ReadOutcome::Error) {
      std::puts("bad record");
      continue;
    }
    const std::string_view names =
        grainmap::classify_texture(read.pair.sand, read.pair.clay, grainmap::RecordSink(kIgnore))
            .names();
    std::printf("%.*s\n", static_cast<int>(names.size()), names.data());
  }
}
