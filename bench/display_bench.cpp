// Drawing speed of the display primitives: a full map redraw is about 18000 line segments and
// should take well under 2 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "editor/core/map_drawing.h"
#include "platform/display.h"

namespace {

struct Segment {
  float x1, y1, x2, y2;
};

// Short segments like those of a drawn map, a few of them reaching off the page.
std::vector<Segment> mapLikeSegments(int count) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> position(-40, 680), step(-25, 25);
  std::vector<Segment> segments;
  for (int index = 0; index < count; ++index) {
    const float x = position(random), y = position(random) * 350 / 640;
    segments.push_back({x, y, x + step(random), y + step(random)});
  }
  return segments;
}

void redrawMapSegments(benchmark::State& state) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  const std::vector<Segment> segments = mapLikeSegments(18000);
  const std::uint16_t pattern = static_cast<std::uint16_t>(state.range(0));
  for (auto _ : state) {
    int colour = 0;
    for (const Segment& segment : segments) {
      drawLine(*display, segment.x1, segment.y1, segment.x2, segment.y2, ++colour & 15,
               LineKind::line, pattern);
    }
    benchmark::DoNotOptimize(display->pages[0].pixels.data());
  }
}
BENCHMARK(redrawMapSegments)->Arg(SolidPattern)->Arg(DashedPattern)->Unit(benchmark::kMillisecond);

// The end-point circles of a full map redraw: a few thousand small circles, some at the edges.
void drawEndPointCircles(benchmark::State& state) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  const std::vector<Segment> places = mapLikeSegments(3800);
  const auto radius = static_cast<float>(state.range(0));
  for (auto _ : state) {
    for (const Segment& place : places) drawCircle(*display, place.x1, place.y1, radius, 10);
    benchmark::DoNotOptimize(display->pages[0].pixels.data());
  }
}
BENCHMARK(drawEndPointCircles)->Arg(1)->Arg(3)->Arg(12)->Unit(benchmark::kMicrosecond);

void clearAndPrintPage(benchmark::State& state) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  const std::string row(TextColumns, 'M');
  for (auto _ : state) {
    clearScreen(*display);
    for (int line = 0; line < GraphicsTextRows; ++line) printText(*display, row, false);
    benchmark::DoNotOptimize(display->pages[0].pixels.data());
  }
}
BENCHMARK(clearAndPrintPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
