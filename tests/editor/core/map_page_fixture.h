#pragma once
// A small in-process editor for the map-page tests: a headless platform, a map built from a
// list of features, and helpers to press keys and read the page back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/commands/main_loop.h"
#include "editor/commands/start_up.h"
#include "editor/core/editor.h"
#include "editor/core/viewport.h"
#include "platform/platform.h"
#include "support/document_builder.h"
#include "support/editor_harness.h"

struct MapPageFixture {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  std::unique_ptr<Editor> editorHolder = std::make_unique<Editor>(*platform);
  Editor& editor = *editorHolder;

  MapPageFixture() {
    resetDisplay(platform->display);
    makeCursorSprite(editor);
  }

  // A map whose origin is one degree north and west of the view centre (centreX = centreY =
  // ppd), with the map centre and its range box well off the screen.
  void setMap(float viewLat, float viewLon, float pixelsPerDegree, float range,
              const std::vector<FeatureRows>& features) {
    MapDocument& document = editor.document;
    clearDocument(document);
    MapHeader& header = document.header;
    header.originLat = viewLat + 1;
    header.originLon = viewLon + 1;
    header.pixelsPerDegree = pixelsPerDegree;
    header.mapCentreLat = viewLat + 30;
    header.mapCentreLon = viewLon;
    header.mapRange = 1;
    setFeatures(document, features);
    editor.state.selection.currentPoint = 2;
    editor.state.selection.currentFeature = 1;
    editor.state.screen.screenMode = ScreenMode::map;
    editor.view.centreLat = viewLat;
    editor.view.centreLon = viewLon;
    editor.view.range = range;
    editor.cursor.cursorLat = viewLat;
    editor.cursor.cursorLon = viewLon;
  }

  void addLabel(const std::string& text, float lat, float lon, float showRange) {
    appendLabel(editor.document, {text, lat, lon, showRange});
  }

  // Types the keys into the keyboard queue and runs main-loop turns until they are used up.
  void press(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) platform->keyboard.queue.push_back(key);
    for (int turn = 0; turn < 100 && !platform->keyboard.queue.empty(); ++turn) {
      mainLoopTurn(editor);
    }
  }

  std::string row(int number) const { return visibleTextRow(platform->display, number); }
  int pixel(float x, float y) const {
    return pixelAt(platform->display, static_cast<int>(std::lround(x)),
                   static_cast<int>(std::lround(y)));
  }
  int beeps() const { return tonesOf(*platform, BeepFrequency); }
  int bells() const { return tonesOf(*platform, BellFrequency); }
};
