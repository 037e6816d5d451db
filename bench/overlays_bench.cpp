// Speed of the reference overlays. Targets: a full redraw of the 18000-slot benchmark map with
// 340 MAPLIST borders and a 1000-position track (slow replay off) within 2 ms; reading a 1 MB
// USGS category file in load mode, drawing the marks as it goes, within 50 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "benchmark_map.h"
#include "editor/core/error_handler.h"
#include "editor/overlays/maplist.h"
#include "editor/overlays/usgs_cd.h"

namespace {

// Borders of every size round the view, a track winding across it.
void fillOverlays(Editor& editor) {
  MaplistStore& maplist = editor.overlays.maplist;
  const Viewport& view = editor.view;
  for (int i = 1; i <= MaplistEntryLimit; ++i) {
    maplist.listName[i] = "MAP" + std::to_string(i) + ".MAP";
    maplist.listLat[i] = view.centreLat + static_cast<float>(i % 17 - 8) * 0.1f;
    maplist.listLon[i] = view.centreLon + static_cast<float>(i % 23 - 11) * 0.1f;
    maplist.listRange[i] = static_cast<float>(8 << (i % 6));
  }
  maplist.maplistCount = MaplistEntryLimit;
  editor.state.screen.bordersShown = true;
  TrackStore& track = editor.overlays.track;
  for (int i = 1; i <= TrackLimit; ++i) {
    track.trackLat[i] = view.centreLat + static_cast<float>(i % 100 - 50) * 0.02f;
    track.trackLon[i] = view.centreLon + static_cast<float>(i / 10 - 50) * 0.02f;
  }
  track.trackCount = TrackLimit;
  track.trackLoaded = true;
}

void BM_RedrawWithBordersAndTrack(benchmark::State& run) {
  BenchEditor bench;
  Editor& editor = *bench.editor;
  fillOverlays(editor);
  for (auto _ : run) {
    redrawMap(editor);
    showMapBorders(editor);
    benchmark::DoNotOptimize(bench.platform->display.pages[1].pixels.data());
  }
}
BENCHMARK(BM_RedrawWithBordersAndTrack)->Unit(benchmark::kMillisecond);

// 1 MB of 20-byte records: lines of 50 points on straight runs inside the frame of a new map
// at 900 pixels per degree whose origin is 39.5 N 77 W.
std::string categoryFile() {
  constexpr int PointsPerLine = 50;
  constexpr std::size_t Size = 1 << 20;
  std::string bytes;
  char record[32];
  for (int line = 1; bytes.size() + 20 * (PointsPerLine + 1) <= Size; ++line) {
    std::snprintf(record, sizeof record, "%7d%2d%6d%-5s", line, line % 30, PointsPerLine, "BENCH");
    bytes += record;
    const int startSeconds = 60 + line % 3000;  // below the origin
    for (int point = 0; point < PointsPerLine; ++point) {
      const int lat = 39 * 3600 + 30 * 60 - startSeconds - point * 4;
      const int lon = 76 * 3600 + 50 * 60 - (line % 50) * 60 - (point < 25 ? point : 50 - point) * 4;
      std::snprintf(record, sizeof record, "%02d%02d%02d %03d%02d%02d      ", lat / 3600,
                    lat / 60 % 60, lat % 60, lon / 3600, lon / 60 % 60, lon % 60);
      bytes += record;
    }
  }
  return bytes;
}

void BM_UsgsLoadOfOneMegabyte(benchmark::State& run) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("overlays_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(directory / "MAPS");
  const std::string bytes = categoryFile();
  std::ofstream(directory / "MAPS" / "S01_RD.GRF", std::ios::binary) << bytes;

  BenchEditor bench;
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  Editor editor(*platform);
  editor.document.header = bench.editor->document.header;
  editor.view = bench.editor->view;
  editor.boxPpd = 900;
  installErrorHandler(editor);
  editor.state.turn.lastCommand = extendedKey(KeyCode::AltU);
  long features = 0;
  for (auto _ : run) {
    run.PauseTiming();
    std::string error;
    loadKeyScript(*platform, "39.5\n77\n\n\nRD\n\n", error);
    run.ResumeTiming();
    usgsCdOverlay(editor);
    features = editor.document.featureNameCount - 1;
  }
  run.counters["bytes"] = static_cast<double>(bytes.size());
  run.counters["features"] = static_cast<double>(features);
  run.counters["slots"] = static_cast<double>(editor.document.pointCount);
  std::filesystem::remove_all(directory);
}
BENCHMARK(BM_UsgsLoadOfOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
