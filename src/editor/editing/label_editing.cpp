#include "editor/core/map_drawing.h"
#include "editor/editing/label_editing.h"

#include <cmath>
#include <string>

#include "editor/core/prompts.h"
#include "editor/core/status_lines.h"
#include "editor/core/viewport.h"
#include "map/number_text.h"

namespace {

constexpr int PickedLabelColour = LightMagenta;
constexpr float PickedLabelRadius = 10;

bool isPickedLabel(const Editor& editor) {
  const int label = editor.state.selection.currentLabel;
  return label >= 1 && label <= editor.document.labelCount;
}

// The label text as typed. A label is one comma-separated field of the map file, so a text with a
// comma is asked for again.
std::string askLabelText(Editor& editor) {
  Display& display = editor.platform.display;
  bool refused = false;
  for (;;) {
    showStatusLine(editor, AnswerRow, "Enter Label Name", Yellow);
    printText(display, "? ", false);
    std::string text = enterLine(editor.platform);
    if (text.find(',') == std::string::npos) {
      // The refusal would otherwise stay: the LABELS line ends without a full redraw.
      if (refused) showStatusLine(editor, QuestionRow, "", Black);
      return text;
    }
    refused = true;
    beep(editor, AttentionBeep);
    showStatusLine(editor, QuestionRow, "A label cannot hold a comma.  Enter it again.", LightRed);
  }
}

}  // namespace

void pickLabelAtCursor(Editor& editor) {
  MapDocument& document = editor.document;
  EditorState& state = editor.state;
  Cursor& cursor = editor.cursor;
  state.selection.currentLabel = 0;
  const float tolerance = editor.view.range / 1000;
  for (int k = 1; k <= document.labelCount; ++k) {
    // A square in degrees, strict on both axes; the first stored label wins, not the nearest.
    if (std::fabs(cursor.cursorLon - document.labelLon[k]) < tolerance &&
        std::fabs(cursor.cursorLat - document.labelLat[k]) < tolerance) {
      cursor.cursorLon = document.labelLon[k];
      cursor.cursorLat = document.labelLat[k];
      showCursorReadout(editor);
      state.selection.currentLabel = k;
      const ScreenPoint at = lonLatToScreen(editor, cursor.cursorLon, cursor.cursorLat);
      drawCircle(editor.platform.display, at.x, at.y, PickedLabelRadius, PickedLabelColour);
      // A label hidden at this zoom: show every label so the picked one can be seen.
      if (document.labelShowRange[k] < editor.view.range) {
        state.turn.lastCommand = "S";
        drawLabels(editor);
      }
      return;
    }
  }
}

void addLabel(Editor& editor) {
  MapDocument& document = editor.document;
  if (document.labelCount >= MaxLabels) {
    beep(editor, AttentionBeep);
    return;
  }
  // The place is the cursor's when the command starts; the label is stored once both answers are
  // in, so an abandoned question leaves no half label.
  const float lat = editor.cursor.cursorLat;
  const float lon = editor.cursor.cursorLon;
  const std::string text = askLabelText(editor);
  const std::string answer = askLine(editor, "Begin displaying label at what range?");
  const float showRange =
      answer.empty() ? editor.view.range : static_cast<float>(readNumber(answer));
  const int label = document.labelCount + 1;
  document.labelText[label] = text;
  document.labelLat[label] = lat;
  document.labelLon[label] = lon;
  document.labelShowRange[label] = showRange;
  document.labelCount = label;
  editor.state.modifiedCount += 1;
}

void killLabel(Editor& editor) {
  MapDocument& document = editor.document;
  if (!isPickedLabel(editor)) {
    beep(editor, AttentionBeep);
    return;
  }
  for (int k = editor.state.selection.currentLabel; k < document.labelCount; ++k) {
    document.labelText[k] = document.labelText[k + 1];
    document.labelLat[k] = document.labelLat[k + 1];
    document.labelLon[k] = document.labelLon[k + 1];
    document.labelShowRange[k] = document.labelShowRange[k + 1];
  }
  const int last = document.labelCount;
  document.labelText[last].clear();
  document.labelLat[last] = 0;
  document.labelLon[last] = 0;
  document.labelShowRange[last] = 0;
  editor.state.selection.currentLabel = 0;
  document.labelCount -= 1;
}

void moveLabel(Editor& editor) {
  if (editor.state.selection.currentLabel == 0) return;
  editor.state.selection.pendingLabelMove = true;
  showStatusLine(editor, QuestionRow, "Move cursor and then press ENTER...", LightMagenta);
}

void setLabelRange(Editor& editor) {
  if (!isPickedLabel(editor)) return;
  const std::string answer = askLine(editor, "Enter new range scale for Label to begin showing");
  if (answer.empty()) return;
  editor.document.labelShowRange[editor.state.selection.currentLabel] =
      static_cast<float>(readNumber(answer));
}
