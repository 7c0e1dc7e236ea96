// Cost of reading samples: the line reader, the free-form scan and the exact conversion, over a
// generated file of one million samples held in memory (so that no system call is counted);
// and, beside it, of reading and classifying them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "driver/reader/number_conversion.h"
#include "driver/reader/memory_source.h"
#include "driver/reader/sample_reader.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace {

constexpr int kSamples = 1'000'000;

// Survey-like lines: one decimal place, mostly blank separated, some commas, tabs and CR LF.
std::string survey_file() {
  std::mt19937 random(42);
  std::string file;
  file.reserve(static_cast<std::size_t>(kSamples) * 12);
  char line[64];
  for (int i = 0; i < kSamples; ++i) {
    const auto sand = static_cast<unsigned>(random() % 1001);
    const auto clay = static_cast<unsigned>(random() % (1001 - sand));
    static constexpr const char* kForms[] = {"%u.%u %u.%u\n", "%u.%u,%u.%u\r\n",
                                             "%u.%u\t%u.%u\n", "  %u.%u   %u.%u\n"};
    std::snprintf(line, sizeof line, kForms[random() % 4], sand / 10, sand % 10, clay / 10,
                  clay % 10);
    file += line;
  }
  return file;
}

// Long, exact texts: 20 significant digits with exponents, all through the slow exact path.
std::string long_digits_file() {
  std::mt19937_64 random(7);
  std::string file;
  char line[96];
  for (int i = 0; i < kSamples; ++i) {
    std::snprintf(line, sizeof line, "%.19e %.19e\n", static_cast<double>(random() % 1000) / 7,
                  static_cast<double>(random() % 1000) / 13);
    file += line;
  }
  return file;
}

void read_whole_file(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    grainmap::MemorySource memory(file);
    grainmap::RecordReader reader(memory.source());
    int samples = 0;
    for (;;) {
      const grainmap::SampleRead read = grainmap::read_sample(reader);
      if (read.outcome.kind == grainmap::ReadOutcome::EndOfFile) break;
      benchmark::DoNotOptimize(read);
      ++samples;
    }
    if (samples != kSamples) state.SkipWithError("not every sample was read");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
  state.SetItemsProcessed(state.iterations() * kSamples);
}

void BM_ReadSurveyFile(benchmark::State& state) {
  static const std::string file = survey_file();
  read_whole_file(state, file);
}
BENCHMARK(BM_ReadSurveyFile)->Unit(benchmark::kMillisecond);

void BM_ReadLongDigits(benchmark::State& state) {
  static const std::string file = long_digits_file();
  read_whole_file(state, file);
}
BENCHMARK(BM_ReadLongDigits)->Unit(benchmark::kMillisecond);

const auto kDiscard = [](std::string_view) {};
const grainmap::RecordSink discard_record(kDiscard);

// Everything a run does for a sample but assemble and write its report line: read, classify,
// and both fixed-point fields.
void BM_ClassifySurveyFile(benchmark::State& state) {
  static const std::string file = survey_file();
  for (auto _ : state) {
    grainmap::MemorySource memory(file);
    grainmap::RecordReader reader(memory.source());
    for (;;) {
      const grainmap::SampleRead read = grainmap::read_sample(reader);
      if (read.outcome.kind == grainmap::ReadOutcome::EndOfFile) break;
      const grainmap::SamplePair pair = read.pair;
      benchmark::DoNotOptimize(grainmap::classify_texture(pair.sand, pair.clay, discard_record));
      benchmark::DoNotOptimize(grainmap::fixed_field(pair.sand));
      benchmark::DoNotOptimize(grainmap::fixed_field(pair.clay));
    }
  }
  state.SetItemsProcessed(state.iterations() * kSamples);
}
BENCHMARK(BM_ClassifySurveyFile)->Unit(benchmark::kMillisecond);

// One number text at a time: the short decimals of survey data, and long exact texts.
void convert_texts(benchmark::State& state, const std::vector<std::string>& texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grainmap::convert_number(texts[i++ % texts.size()]));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_ConvertSurveyValue(benchmark::State& state) {
  convert_texts(state, {"40.5", "12.25", "0.3", "100", "63.7", "7.15", "28", "99.96"});
}
BENCHMARK(BM_ConvertSurveyValue);

void BM_ConvertLongText(benchmark::State& state) {
  convert_texts(state, {"1.4285714285714286031e+01", "3.4028234663852885981e+38",
                        "7.0064923216240853546e-46", "5.0000000000000000001e-01"});
}
BENCHMARK(BM_ConvertLongText);

}  // namespace
