#include "editor/devices/mouse_calibration.h"

#include <cmath>

#include "editor/core/prompts.h"
#include "map/number_text.h"

namespace {

// A calibrated scale, or the old one when the marks gave none (clicked without moving between
// them): a scale of infinity would send the cursor off the earth at the next mouse report.
void setCalibratedScale(Editor& editor, float& scale, float scaleFound) {
  if (std::isfinite(scaleFound)) {
    scale = scaleFound;
  } else {
    showStatusLine(editor, AnswerRow, " No movement between the two marks: the old scale is kept",
                   LightRed);
  }
}

}  // namespace

void mouseCalibrationStep(Editor& editor) {
  EditorState& state = editor.state;
  Cursor& cursor = editor.cursor;
  const float s = editor.view.screenPerDegree;
  switch (state.devices.mouseCalibrationStep) {
    case 4:
      state.devices.calibrationLowLat = cursor.cursorLat;
      break;
    case 3: {
      beep(editor, AttentionBeep);
      const float degrees =
          static_cast<float>(readNumber(askLine(editor, "Enter total LAT moved in Degrees")));
      setCalibratedScale(editor, state.devices.mouseLatScale,
                         degrees / ((cursor.cursorLat - state.devices.calibrationLowLat) * s));
      break;
    }
    case 2:
      state.devices.calibrationRightLon = cursor.cursorLon;
      break;
    case 1: {
      beep(editor, AttentionBeep);
      const float degrees =
          static_cast<float>(readNumber(askLine(editor, "Enter total LONG moved in Degrees")));
      setCalibratedScale(editor, state.devices.mouseLonScale,
                         degrees / ((cursor.cursorLon - state.devices.calibrationRightLon) * s));
      break;
    }
    default:
      break;
  }
  state.devices.mouseCalibrationStep -= 1;
}
