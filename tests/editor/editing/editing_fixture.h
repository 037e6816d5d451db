#pragma once
// A headless editor over a small hand-built document, with typed answers from a key script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/core/editor.h"
#include "platform/keyboard.h"
#include "platform/platform.h"

struct Slot {
  int x = 0;
  int y = 0;
  bool operator==(const Slot&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Slot& slot) {
  return out << "(" << slot.x << "," << slot.y << ")";
}

struct EditingFixture {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);

  EditingFixture() {
    // One map pixel per screen pixel, view centre at map pixel (100, 100).
    editor->view.horizontalScale = 1;
    editor->view.verticalScale = 1;
    editor->view.centreX = 100;
    editor->view.centreY = 100;
    editor->view.range = 8;
    editor->view.screenPerDegree = 10000.0f / 8;
    editor->view.lonFactor = 1;
    editor->document.header.pixelsPerDegree = 1250;
    editor->state.screenMode = ScreenMode::map;
  }

  void setSlots(const std::vector<Slot>& slots, const std::vector<std::string>& names) {
    MapDocument& document = editor->document;
    document.pointCount = static_cast<int>(slots.size());
    for (std::size_t k = 0; k < slots.size(); ++k) {
      document.x[k + 1] = static_cast<std::int16_t>(slots[k].x);
      document.y[k + 1] = static_cast<std::int16_t>(slots[k].y);
    }
    document.featureNameCount = static_cast<int>(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) document.featureNames[k + 1] = names[k];
  }

  std::vector<Slot> slots() const {
    std::vector<Slot> result;
    for (int k = 1; k <= editor->document.pointCount; ++k) {
      result.push_back({editor->document.x[k], editor->document.y[k]});
    }
    return result;
  }

  std::vector<std::string> names() const {
    const MapDocument& document = editor->document;
    return {document.featureNames.begin() + 1,
            document.featureNames.begin() + 1 + document.featureNameCount};
  }

  // The answers the operation will read; running out ends the run (ProgramExit 3).
  void type(const std::string& keys) {
    std::string error;
    ASSERT_TRUE(parseKeyScript(keys, platform->keyboard.script, error)) << error;
    platform->keyboard.script.loaded = true;
  }

  void placeCursor(float x, float y) {
    editor->cursor.shownX = x;
    editor->cursor.shownY = y;
  }

  int beeps() const {
    int count = 0;
    for (const ToneRecord& tone : platform->tone.played) count += tone.frequency == 1200;
    return count;
  }
};
