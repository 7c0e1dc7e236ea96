// Cost and size of a plot: tallying a million samples (classification and grouping) and writing
// the SVG. Two surveys: one spread over the triangle at 0.1 %, like survey data, and one over
// the whole square, the most positions the grouping can meet. The counter "svg_bytes" is the
// size of the document.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "plot/sample_tally.h"
#include "plot/svg_plot.h"
#include "texture/class_table.h"

namespace {

constexpr int kSamples = 1'000'000;

std::vector<grainmap::Vertex> survey(bool whole_square) {
  std::mt19937 random(17);
  std::vector<grainmap::Vertex> points;
  points.reserve(kSamples);
  while (points.size() < kSamples) {
    const auto sand = static_cast<unsigned>(random() % 1001);
    const auto clay = static_cast<unsigned>(random() % 1001);
    if (!whole_square && sand + clay > 1000) continue;
    points.push_back({static_cast<float>(sand) / 10.0f, static_cast<float>(clay) / 10.0f});
  }
  return points;
}

void BM_PlotMillionSamples(benchmark::State& state) {
  const std::vector<grainmap::Vertex> points = survey(state.range(0) != 0);
  std::size_t size = 0;
  for (auto _ : state) {
    grainmap::plot::SampleTally tally;
    for (const grainmap::Vertex& point : points) tally.add_sample(point.sand, point.clay);
    const std::string svg = grainmap::plot::render_plot(tally, "survey.txt");
    size = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_PlotMillionSamples)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
