// A user's tool on the installed libraries, as README.md's "Install" section has it: reads
// samples from standard input with the sample reader and prints each one's classes.
#include <cstdio>
#include <span>
#include <string_view>

// The headers that the README's "Install" section names, written by find_package_test.sh.
#include "readme_headers.h"

namespace {

const auto kIgnore = [](std::string_view) {};

}  // namespace

int main() {
  const auto read_standard_input = [](std::span<char> buffer) -> grainmap::SourceRead {
    const std::size_t bytes = std::fread(buffer.data(), 1, buffer.size(), stdin);
    return {bytes, std::ferror(stdin) != 0};
  };
  grainmap::RecordReader reader({read_standard_input});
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
