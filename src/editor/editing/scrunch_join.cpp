#include "editor/editing/scrunch_join.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "editor/editing/slot_compaction.h"
#include "map/number_text.h"

namespace {
constexpr float DefaultSlopeRatio = 1.2f;
constexpr float NearlyFlatSlope = 0.2f;
constexpr float NearlyUprightSlope = 5;
constexpr float FlatSlope = 0.05f;
constexpr float UprightDx = 0.01f;
constexpr float LongSegmentX = 50;  // map pixels across, times verticalScale
constexpr float LongSegmentY = 30;  // map pixels down, times verticalScale
constexpr int MaxRemovalsInARow = 4;


// The slope clamped to 0.2 .. 5 in size, keeping its sign.
float clampedSlope(float slope) {
  if (slope == 0) slope = FlatSlope;
  if (std::fabs(slope) < NearlyFlatSlope) slope = std::copysign(NearlyFlatSlope, slope);
  if (std::fabs(slope) > NearlyUprightSlope) slope = std::copysign(NearlyUprightSlope, slope);
  return slope;
}

void showCounters(Display& display, int visited, int saved) {
  moveTextCursor(display, 1, 71);
  printText(display, "PTS " + signedNumberText(static_cast<float>(visited)) + " ", true);
  moveTextCursor(display, 2, 71);
  printText(display, "SAVD" + signedNumberText(static_cast<float>(saved)) + " ", true);
}

}  // namespace

int scrunchList(Editor& editor, float slopeRatio, int& removalRun) {
  MapDocument& document = editor.document;
  Display& display = editor.platform.display;
  const float R = slopeRatio;
  const float verticalScale = editor.view.verticalScale;
  const int last = std::min(document.pointCount, MaxPointSlots);
  int visited = 0;
  int saved = 0;
  int runLength = 0;
  int removedCount = 0;
  float previousSlope = 0;
  ScreenPoint previous;
  // The counters are shown at every marker the walk passes; each showing fills its text cells
  // whole, so only the one at the last such marker is left to see and the others are skipped.
  int lastShown = last - 1;
  while (lastShown >= 1 && document.x[lastShown] != 0) --lastShown;
  // The list during the walk is the kept slots, then the slots from `slot` on: the middle point
  // judged at slot is always the last kept one, so a removal just takes it back.
  int kept = 0;
  for (int slot = 1; slot < last; ++slot) {
    const std::int16_t x = document.x[slot];
    const std::int16_t y = document.y[slot];
    const ScreenPoint at = mapToScreen(editor, x, y);
    if (x == 0) {
      runLength = 0;
      visited += 1;
      saved += 1;
      if (slot == lastShown) showCounters(display, visited, saved);
    } else if (runLength + 1 <= 2) {
      runLength += 1;
      previousSlope = 0;
      visited += 1;
      saved += 1;
      drawCircle(display, at.x, at.y, 4, LightBlue);
    } else {
      runLength += 1;
      float dx = previous.x - at.x;
      const float dy = previous.y - at.y;
      float ratio = 0;
      float slope = 0;
      if (dx == 0 && dy == 0) {
        ratio = R;
        slope = previousSlope;
        drawCircle(display, previous.x, previous.y, 9, LightMagenta);
      } else {
        if (dx == 0) dx = UprightDx;
        slope = clampedSlope(dy / dx);
        if (std::fabs(slope) <= NearlyFlatSlope && std::fabs(previousSlope) <= NearlyFlatSlope) {
          ratio = 1;
        } else if (std::fabs(slope) >= NearlyUprightSlope &&
                   std::fabs(previousSlope) >= NearlyUprightSlope) {
          ratio = 1;
        } else {
          ratio = previousSlope / slope;
        }
        if (std::fabs(dx) > LongSegmentX * verticalScale ||
            std::fabs(dy) > LongSegmentY * verticalScale) {
          ratio = 0;
        }
      }
      const bool keep = ratio > R || ratio < 1 / R || document.x[slot + 1] == 0 ||
                        removalRun > MaxRemovalsInARow;
      if (keep) {
        saved += 1;
        drawCircle(display, previous.x, previous.y, 1, White);
        removalRun = 0;
      } else {
        plotPoint(display, previous.x, previous.y, Red);
        removalRun += 1;
        removedCount += 1;
        kept -= 1;
      }
      previousSlope = slope;
      visited += 1;
    }
    ++kept;
    document.x[kept] = x;
    document.y[kept] = y;
    previous = at;
  }
  if (last >= 1) {
    ++kept;
    document.x[kept] = document.x[last];
    document.y[kept] = document.y[last];
  }
  endCompaction(document, kept);
  return removedCount;
}

JoinOutcome joinTouchingFeatures(MapDocument& document, void (*onJoin)(void* context, int joins),
                                 void* context) {
  JoinOutcome outcome;
  const int last = std::min(document.pointCount, MaxPointSlots);
  RemovedMarkers removed;
  int ordinal = 0;
  int runningName = 0;   // the marker ordinal whose name the Feature walked now carries
  bool haveColour = false;  // points before the first FeatureStart have no colour to match
  std::int16_t colour = 0;
  int kept = 0;
  int slot = 1;
  while (slot <= last) {
    ++kept;
    document.x[kept] = document.x[slot];
    document.y[kept] = document.y[slot];
    if (document.x[kept] == 0) ++ordinal;
    ++slot;
    // The entry now at `kept` is looked at with the two unread slots after it.
    const bool joins = haveColour && document.x[kept] != 0 && slot < last &&
                       document.x[slot] == 0 && document.y[slot] == colour &&
                       document.x[slot + 1] != 0 && document.x[slot + 1] == document.x[kept] &&
                       document.y[slot + 1] == document.y[kept];
    if (joins) {
      ++ordinal;
      removed.mark(runningName);
      runningName = ordinal;
      slot += 2;
      outcome.joins += 1;
      if (onJoin) onJoin(context, outcome.joins);
    } else if (document.x[kept] == 0) {
      colour = document.y[kept];
      haveColour = true;
      runningName = ordinal;
    }
  }
  endCompaction(document, kept);
  removeMarkedNames(document, removed);
  return outcome;
}

void scrunchLines(Editor& editor) {
  float ratio = DefaultSlopeRatio;
  // A ratio of 0 leaves 1 / ratio undefined: the question is asked again.
  for (;;) {
    const std::string answer = askLine(editor, "Enter slope filter ratio 1.1 to 1.5 (typically 1.2)");
    ratio = answer.empty() ? DefaultSlopeRatio : static_cast<float>(readNumber(answer));
    if (ratio != 0) break;
  }
  const int removed = scrunchList(editor, ratio, editor.state.scrunchRemovalRun);
  editor.state.modifiedCount += removed;
  beep(editor, TaskDoneBeep);
}

void joinLines(Editor& editor) {
  EditorState& state = editor.state;
  state.selection.currentFeature = 0;
  showStatusLine(editor, AnswerRow, "Lines joined: ", Black);
  joinTouchingFeatures(
      editor.document,
      [](void* context, int joins) {
        Display& display = static_cast<Editor*>(context)->platform.display;
        moveTextCursor(display, AnswerRow, 15);
        printText(display, signedNumberText(static_cast<float>(joins)), true);
      },
      &editor);
  state.selection.currentFeature = featureOf(
      editor.document, std::min(state.selection.currentPoint, editor.document.pointCount));
  redrawMap(editor);
  beep(editor, TaskDoneBeep);
}
