// Classifies the samples of a text held in memory with the installed libraries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "driver/reader/sample_reader.h"
#include "texture/classify_texture.h"

namespace {

// Takes what classify_texture reports and drops it, since only the names are printed.
const auto kIgnore = [](std::string_view) {};

}  // namespace

int main() {
  std::string_view rest = "40 20\nabc\n45,27\n";
  const auto read_text = [&rest](std::span<char> buffer) -> grainmap::SourceRead {
    const std::size_t n = std::min(buffer.size(), rest.size());
    std::memcpy(buffer.data(), rest.data(), n);
    // Without this step every read would deliver the same text again. Once all 16 characters are
    // handed out, n is 0 and the loop below ends with EndOfFile.
    rest.remove_prefix(n);
    return {n, false};
  };
  grainmap::RecordReader reader({read_text});
  for (;;) {
    const grainmap::SampleRead read = grainmap::read_sample(reader);
    if (read.outcome.kind == grainmap::ReadOutcome::EndOfFile) return 0;
    // A record such as "abc" is reported and skipped, so the "45,27" after it is still read.
    if (read.outcome.kind == grainmap::ReadOutcome::Error) {
      std::printf("bad record %d\n", static_cast<int>(read.outcome.status));
      continue;
    }
    const grainmap::SamplePair pair = read.pair;
    const std::string_view names =
        grainmap::classify_texture(pair.sand, pair.clay, grainmap::RecordSink(kIgnore)).names();
    // A string_view need not end in a null character, so the precision gives printf its length.
    std::printf("%g %g %.*s\n", static_cast<double>(pair.sand), static_cast<double>(pair.clay),
                static_cast<int>(names.size()), names.data());
  }
}
