#pragma once
// The benchmarks' editor and its map: a full store of 18000 used slots in 1900 features (the
// whole name list) spread over the view of a map at 240 pixels per degree, drawn once.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "editor/core/editor.h"
#include "editor/core/map_drawing.h"
#include "editor/core/viewport.h"
#include "support/repeatable_random.h"

constexpr int BenchmarkFeatureCount = MaxFeatureNames - 1;  // plus the end text: a full list

// The benchmarks' map: Features of eight or nine points wandering over X 400..1100, Y 250..750.
inline void fillBenchmarkMap(MapDocument& document) {
  MapHeader& header = document.header;
  header.originLat = 40;
  header.originLon = 80;
  header.pixelsPerDegree = 240;
  header.mapCentreLat = 40 - 500.0f / 240;
  header.mapCentreLon = 80 - 756.0f / 240;
  header.mapRange = 125;

  RepeatableRandom random{12345};
  const int pointSlots = MaxPointSlots - 1 - BenchmarkFeatureCount;
  int slot = 0;
  for (int feature = 1; feature <= BenchmarkFeatureCount; ++feature) {
    document.x[++slot] = 0;
    document.y[slot] = static_cast<std::int16_t>(1 + feature % 15);
    document.featureNames[feature] = "Road";
    int x = 400 + random.below(700);
    int y = 250 + random.below(500);
    const int points = pointSlots / BenchmarkFeatureCount +
                       (feature <= pointSlots % BenchmarkFeatureCount);
    for (int point = 0; point < points; ++point) {
      x = std::clamp(x + random.below(61) - 30, 400, 1100);
      y = std::clamp(y + random.below(61) - 30, 250, 750);
      document.x[++slot] = static_cast<std::int16_t>(x);
      document.y[slot] = static_cast<std::int16_t>(y);
    }
  }
  document.x[++slot] = 0;
  document.y[slot] = 0;
  document.featureNames[BenchmarkFeatureCount + 1] = "Labels begin here";
  document.pointCount = slot;
  document.featureNameCount = BenchmarkFeatureCount + 1;
}

// A silent editor on the map `fill` makes, at its second slot, its view set for the map and
// drawn once.
struct BenchEditor {
  std::unique_ptr<Platform> platform = std::make_unique<Platform>();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);

  explicit BenchEditor(void (*fill)(MapDocument& document) = fillBenchmarkMap) {
    resetDisplay(platform->display);
    fill(editor->document);
    EditorState& state = editor->state;
    state.selection.currentPoint = 2;
    state.selection.currentFeature = 1;
    setViewForMap(*editor);
    redrawMap(*editor);
  }
};
