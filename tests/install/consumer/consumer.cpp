// Classifies the samples of a text held in memory with the installed libraries.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include "driver/reader/sample_reader.h"
#include "texture/classify_texture.h"

namespace {

// The part of the text not yet handed out; it shrinks from the front with each read and owns no
// characters.
struct Text {
  std::string_view rest;
};

// Gives as much as fits the buffer and moves on by that amount. Once the text is used up, n is 0,
// which the reader takes as the end of the input.
grainmap::SourceRead read_text(void* context, std::span<char> buffer) {
  auto& text = *static_cast<Text*>(context);
  const std::size_t n = std::min(buffer.size(), text.rest.size());
  std::memcpy(buffer.data(), text.rest.data(), n);
  text.rest.remove_prefix(n);
  return {n, false};
}

const auto kIgnore = [](std::string_view) {};

}  // namespace

int main() {
  Text text{"40 20\nabc\n45,27\n"};
  // The reader is given the address of `text`, which must therefore outlive it.
  grainmap::RecordReader reader({read_text, &text, false});
  for (;;) {
    const grainmap::SampleRead read = grainmap::read_sample(reader);
    if (read.outcome.kind == grainmap::ReadOutcome::EndOfFile) return 0;
    if (read.outcome.kind == grainmap::ReadOutcome::Error) {
      // A bad record does not end the run: after "abc" the loop goes on to read "45,27".
      std::printf("bad record %d\n", static_cast<int>(read.outcome.status));
      continue;
    }
    const grainmap::SamplePair pair = read.pair;
    const std::string_view names =
        grainmap::classify_texture(pair.sand, pair.clay, grainmap::RecordSink(kIgnore)).names();
    std::printf("%g %g %.*s\n", static_cast<double>(pair.sand), static_cast<double>(pair.clay),
                static_cast<int>(names.size()), names.data());
  }
}
