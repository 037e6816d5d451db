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
#include "support/document_builder.h"
#include "support/editor_harness.h"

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
    editor->state.screen.screenMode = ScreenMode::map;
  }

  void setSlots(const std::vector<Slot>& slots, const std::vector<std::string>& names) {
    ::setSlots(editor->document, slots, names);
  }
  std::vector<Slot> slots() const { return slotsOf(editor->document); }
  std::vector<std::string> names() const { return featureNamesOf(editor->document); }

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

  int beeps() const { return tonesOf(*platform, BeepFrequency); }
};
