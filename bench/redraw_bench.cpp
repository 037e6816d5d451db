// The full map redraw beside what a user would compare it to: SDL2's software renderer drawing
// the same segments, in the same colours, into an 8-bit 640 x 350 surface (one polyline a
// feature, its best use). The redraw does more (the points' circles, the status rows); goal:
// ratio <= 0.6.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "benchmark_map.h"

namespace {

// One feature's line as SDL draws it best: a polyline in one colour.
struct ColouredLine {
  int colour = 15;
  std::vector<SDL_Point> points;
};

// The lines the redraw draws: each feature's points joined in the feature's colour, at the page
// pixels the view gives.
std::vector<ColouredLine> redrawLines(const Editor& editor, int& segmentCount) {
  const MapDocument& document = editor.document;
  std::vector<ColouredLine> lines;
  segmentCount = 0;
  for (int slot = 1; slot < document.pointCount; ++slot) {
    if (document.x[slot] == 0) {
      lines.push_back({document.y[slot], {}});
      continue;
    }
    const ScreenPoint at = mapToScreen(editor, document.x[slot], document.y[slot]);
    lines.back().points.push_back(
        {static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))});
    segmentCount += document.x[slot + 1] != 0;
  }
  return lines;
}

struct SoftwareSurface {
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  SoftwareSurface() {
    surface = SDL_CreateRGBSurfaceWithFormat(0, ScreenWidth, ScreenHeight, 8, SDL_PIXELFORMAT_INDEX8);
    if (surface == nullptr) return;
    SDL_Color colours[ColourCount];
    for (int index = 0; index < ColourCount; ++index) {
      const Rgb colour = egaPaletteColour(index < 8 ? index : index + 48);
      colours[index] = {colour.red, colour.green, colour.blue, 255};
    }
    SDL_SetPaletteColors(surface->format->palette, colours, 0, ColourCount);
    renderer = SDL_CreateSoftwareRenderer(surface);
  }
  ~SoftwareSurface() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RedrawBesideSdlSoftwareRenderer(benchmark::State& run) {
  BenchEditor bench;
  int segments = 0;
  const std::vector<ColouredLine> lines = redrawLines(*bench.editor, segments);
  SoftwareSurface reference;
  if (reference.renderer == nullptr) {
    run.SkipWithError("SDL cannot make a software renderer");
    return;
  }
  double ours = 0, sdl = 0;
  for (auto _ : run) {
    auto start = std::chrono::steady_clock::now();
    redrawMap(*bench.editor);
    benchmark::DoNotOptimize(bench.platform->display.pages[1].pixels.data());
    ours += secondsSince(start);

    start = std::chrono::steady_clock::now();
    SDL_SetRenderDrawColor(reference.renderer, 0, 0, 0, 255);
    SDL_RenderClear(reference.renderer);
    for (const ColouredLine& line : lines) {
      const SDL_Color& colour = reference.surface->format->palette->colors[line.colour & 15];
      SDL_SetRenderDrawColor(reference.renderer, colour.r, colour.g, colour.b, 255);
      SDL_RenderDrawLines(reference.renderer, line.points.data(),
                          static_cast<int>(line.points.size()));
    }
    SDL_RenderFlush(reference.renderer);
    benchmark::DoNotOptimize(reference.surface->pixels);
    sdl += secondsSince(start);
  }
  const double iterations = static_cast<double>(run.iterations());
  run.counters["redraw_ms"] = ours / iterations * 1000;
  run.counters["sdl_ms"] = sdl / iterations * 1000;
  run.counters["ratio"] = ours / sdl;
  run.counters["segments"] = segments;
}
BENCHMARK(BM_RedrawBesideSdlSoftwareRenderer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
