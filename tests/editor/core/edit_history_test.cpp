// The history's ring on full maps: how many steps it keeps, in how much memory, and that the
// steps it keeps go back to the maps they were taken from.
#include "editor/core/edit_history.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

constexpr std::size_t MemoryAllowed = std::size_t{64} << 20;

// A map with every slot, name and label of the stores in use, names of `nameLength` characters.
void fillStores(MapDocument& document, std::size_t nameLength) {
  const int features = MaxFeatureNames - 1;
  const int pointSlots = MaxPointSlots - 1 - features;
  int slot = 0;
  for (int feature = 1; feature <= features; ++feature) {
    document.x[++slot] = 0;
    document.y[slot] = static_cast<std::int16_t>(1 + feature % 15);
    document.featureNames[feature] = std::string(nameLength, static_cast<char>('A' + feature % 26));
    const int points = pointSlots / features + (feature <= pointSlots % features ? 1 : 0);
    for (int point = 0; point < points; ++point) {
      document.x[++slot] = static_cast<std::int16_t>(100 + point);
      document.y[slot] = static_cast<std::int16_t>(feature % 1000);
    }
  }
  document.x[++slot] = 0;
  document.y[slot] = 0;
  document.featureNames[features + 1] = "Labels begin here";
  document.pointCount = slot;
  document.featureNameCount = features + 1;
  for (int label = 1; label <= MaxLabels; ++label) {
    document.labelText[label] = "TOWN " + std::to_string(label);
    document.labelLat[label] = 39;
    document.labelLon[label] = 76 + label / 1000.0f;
    document.labelShowRange[label] = 16;
  }
  document.labelCount = MaxLabels;
}

// A whole-map change: every point one pixel to the right, every label a little north, the first
// and the last Feature renamed and the header changed, so that each step holds whole lists.
void shiftEverything(Editor& editor, int times) {
  MapDocument& document = editor.document;
  for (int slot = 1; slot <= document.pointCount; ++slot) {
    if (document.x[slot] != 0) document.x[slot] = static_cast<std::int16_t>(document.x[slot] + 1);
  }
  for (int label = 1; label <= document.labelCount; ++label) document.labelLat[label] += 0.01f;
  document.featureNames[1] = "STEP " + std::to_string(times);
  document.featureNames[document.featureNameCount - 1] = "LAST " + std::to_string(times);
  document.header.mapRange = static_cast<float>(times);
  editor.state.selection.currentPoint = times;
}

struct FullMap {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);
  explicit FullMap(std::size_t nameLength) {
    fillStores(editor->document, nameLength);
    clearHistory(*editor);
  }
};

TEST(EditHistory, AFullMapKeepsTheNewestWholeMapStepsWithinItsMemory) {
  struct Case {
    const char* name;
    std::size_t nameLength;  // of each of the 1900 feature names
    int stepsMade;
    bool ringFull;           // the ring's size is the limit, else the byte budget
  } cases[] = {
      {"short names: the ring is the limit", 4, HistoryStepLimit + 10, true},
      {"long names: the bytes are the limit", 2000, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FullMap map(c.nameLength);
    Editor& editor = *map.editor;
    for (int step = 1; step <= c.stepsMade; ++step) {
      editor.history.command.currentPoint = editor.state.selection.currentPoint;
      shiftEverything(editor, step);
      ASSERT_NE(recordMapChange(editor), nullptr);
    }
    const EditHistory& history = editor.history;
    const int stepsKept = history.count;
    EXPECT_EQ(history.undoable, stepsKept);
    if (c.ringFull) {
      EXPECT_EQ(stepsKept, HistoryStepLimit);
      EXPECT_LE(historyBytes(history), MemoryAllowed);
    } else {
      // As many as fit: one step more would go beyond the budget.
      EXPECT_LT(stepsKept, c.stepsMade);
      EXPECT_LE(history.bytes, HistoryByteLimit);
      EXPECT_GT(history.bytes + history.bytes / static_cast<std::size_t>(stepsKept),
                HistoryByteLimit);
    }

    // Back through every step kept: the map of the oldest step kept, before it.
    const MapDocument& document = editor.document;
    for (int step = 0; step < stepsKept; ++step) ASSERT_TRUE(stepBack(editor));
    EXPECT_FALSE(stepBack(editor));
    const int oldest = c.stepsMade - stepsKept;
    EXPECT_EQ(document.x[3], 101 + oldest);
    EXPECT_EQ(document.featureNames[1], oldest == 0 ? std::string(c.nameLength, 'B')
                                                    : "STEP " + std::to_string(oldest));
    EXPECT_FLOAT_EQ(document.header.mapRange, static_cast<float>(oldest));
    EXPECT_EQ(document.pointCount, MaxPointSlots);
    EXPECT_EQ(editor.state.selection.currentPoint, oldest);
    // And forward again to the newest.
    while (stepForward(editor)) {
    }
    EXPECT_EQ(document.x[3], 101 + c.stepsMade);
    EXPECT_EQ(editor.state.selection.currentPoint, c.stepsMade);
  }
}

// Numbers compare by their bits: a label or header value that is no number (a damaged file can
// bring one) equals itself, so an unchanged map is no step.
TEST(EditHistory, AMapHoldingNoNumberIsUnchangedUntilItChanges) {
  FullMap map(4);
  Editor& editor = *map.editor;
  editor.document.labelLat[5] = std::numeric_limits<float>::quiet_NaN();
  editor.document.header.mapRange = std::numeric_limits<float>::quiet_NaN();
  clearHistory(editor);
  EXPECT_EQ(recordMapChange(editor), nullptr);
  editor.document.labelLat[5] = 39;
  ASSERT_NE(recordMapChange(editor), nullptr);
  EXPECT_EQ(recordMapChange(editor), nullptr);
  ASSERT_TRUE(stepBack(editor));
  EXPECT_TRUE(std::isnan(editor.document.labelLat[5]));
}

}  // namespace
