#include "editor/core/overlay_drawing.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "map/number_text.h"

namespace {

constexpr float BorderWidthFactor = 1.8f;  // a border is 1.8 times as wide as high
constexpr float MilesPerDegree = 60;
constexpr int BorderMessageColour = LightGreen;
constexpr int TrackColour = LightMagenta;
constexpr float TrackRadius = 3;
// The slow replay's pause after each position, so the direction of travel can be followed.
constexpr auto ReplayPause = std::chrono::milliseconds(3);

}  // namespace

void drawMapBorders(Editor& editor) {
  EditorState& state = editor.state;
  const Viewport& view = editor.view;
  const MaplistStore& maplist = editor.overlays.maplist;
  Display& display = editor.platform.display;
  if (view.range / 2 < state.settings.borderMinRange) {
    state.settings.borderMinRange = view.range / 2;
  }
  showStatusLine(editor, QuestionRow,
                 " Displaying map borders >" + signedNumberText(state.settings.borderMinRange) +
                     "mi.  ZOOM and re-do to see smaller.",
                 BorderMessageColour);
  const int count = std::min(maplist.maplistCount, MaplistEntryLimit);
  for (int i = 1; i <= count; ++i) {
    const float listRange = maplist.listRange[i];
    if (!(listRange > state.settings.borderMinRange)) continue;
    const ScreenPoint centre = lonLatToScreen(editor, maplist.listLon[i], maplist.listLat[i]);
    const float halfHeight = listRange * view.screenPerDegree / MilesPerDegree;
    const float halfWidth = BorderWidthFactor * halfHeight;
    const float right = centre.x + halfWidth;
    const float bottom = centre.y + halfHeight;
    drawLine(display, centre.x - halfWidth, centre.y - halfHeight, right, bottom,
             borderColour(listRange), LineKind::box);
    // The name goes right-aligned into the lower-right corner, when that corner is on the
    // text area and the map is large enough at this range to be worth naming.
    const std::string& name = maplist.listName[i];
    if (moveTextCursorLeftOf(editor, {right, bottom}, name.size()) &&
        listRange > view.range / 4) {
      printText(display, name, false);
    }
  }
}

// Both branches meet at range 2 with radius 3; closer in, the circle grows, to 12 at range 0.5.
float trackCircleRadius(float range) { return range < 2 ? TrackRadius * 2 / range : TrackRadius; }

void drawTrack(Editor& editor) {
  const TrackStore& track = editor.overlays.track;
  if (!track.trackLoaded) return;
  Platform& platform = editor.platform;
  const float radius = trackCircleRadius(editor.view.range);
  const int count = std::min(track.trackCount, TrackLimit);
  for (int i = 1; i <= count; ++i) {
    const ScreenPoint at = lonLatToScreen(editor, track.trackLon[i], track.trackLat[i]);
    drawCircle(platform.display, at.x, at.y, radius, TrackColour);
    if (editor.state.settings.slowTrackReplay) {
      pumpWindow(platform);
      std::this_thread::sleep_for(ReplayPause);
    }
  }
}
