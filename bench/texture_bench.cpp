// Cost of classifying and formatting one sample, the work done per report line besides its write.
#include <benchmark/benchmark.h>

#include <vector>

#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace {

const auto kDiscard = [](std::string_view) {};
const grainmap::RecordSink discard_record(kDiscard);

// Points spread over the triangle and a little beyond it, on a 0.1 % grid like survey data.
std::vector<grainmap::Vertex> survey_points() {
  std::vector<grainmap::Vertex> points;
  for (int sand = 0; sand <= 1000; sand += 37) {
    for (int clay = 0; clay + sand <= 1000; clay += 29) {
      points.push_back({static_cast<float>(sand) / 10.0f, static_cast<float>(clay) / 10.0f});
    }
  }
  return points;
}

void BM_ClassifyTexture(benchmark::State& state) {
  const std::vector<grainmap::Vertex> points = survey_points();
  std::size_t i = 0;
  for (auto _ : state) {
    const grainmap::Vertex p = points[i++ % points.size()];
    benchmark::DoNotOptimize(grainmap::classify_texture(p.sand, p.clay, discard_record));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ClassifyTexture);

void BM_ClassifyOutsideTriangle(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(grainmap::classify_texture(60.0f, 60.0f, discard_record));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ClassifyOutsideTriangle);

void BM_FixedField(benchmark::State& state) {
  float value = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grainmap::fixed_field(value));
    value = value < 100.0f ? value + 0.37f : 0.0f;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FixedField);

}  // namespace
