/*
 * Loads a track history into the overlay store and plots it. loadTrack asks for a name and passes
 * the file's lines to takeTrackLine, which splits them at commas into records that
 * parseTrackRecord cuts by fixed columns. TrackReading counts records across lines, so the closing
 * message can tell whether the store ran out. The store is emptied after the file has opened, so a
 * failed open keeps the earlier track.
 */
#include "editor/overlays/gps_track.h"

#include "editor/core/listings.h"
#include "editor/core/overlay_drawing.h"
#include "editor/core/prompts.h"
#include "map/number_text.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr int ProgressColour = LightGreen;
constexpr int WarningColour = LightRed;

// Columns counted from 1; what lies past the record's end is empty.
std::string_view columns(std::string_view record, std::size_t first, std::size_t count) {
  // substr throws when its start lies past the end, so a short record must be caught first; a
  // field cut off midway gives the part that is there.
  if (record.size() < first) return {};
  return record.substr(first - 1, count);
}

char columnAt(std::string_view record, std::size_t column) {
  return record.size() >= column ? record[column - 1] : ' ';
}

// Whole degrees and minutes as read; the minutes divided in 64-bit precision.
float degreesAndMinutes(std::string_view degrees, std::string_view minutes, bool negative) {
  const float value = static_cast<float>(readNumber(degrees) + readNumber(minutes) / 60.0);
  return negative ? -value : value;
}

}  // namespace

std::string trackFileName(std::string_view typed) {
  std::string name(typed);
  // Starting at index 2 passes over a leading "..", so "..\trip" still gains the ending and
  // becomes "..\TRIP.HST".
  const std::size_t dot = name.find('.', 2);
  if (dot == std::string::npos) name += ".hst";
  return upperCased(name);
}

LatLon parseTrackRecord(std::string_view record) {
  LatLon place;
  // "39" and "30.00" give 39.5, turned to -39.5 by an "S" in column 33; east longitudes are
  // negated in the same way.
  place.lat = degreesAndMinutes(columns(record, 26, 2), columns(record, 28, 5),
                                columnAt(record, 33) == 'S');
  place.lon = degreesAndMinutes(columns(record, 35, 3), columns(record, 38, 5),
                                columnAt(record, 43) == 'E');
  return place;
}

void takeTrackLine(TrackReading& reading, TrackStore& store, std::string_view line) {
  for (const std::string_view record : splitAtCommas(line)) {
    reading.recordsSeen += 1;
    if (store.trackCount < TrackLimit) {
      const LatLon place = parseTrackRecord(record);
      // The count is raised first because the entries start at 1, which makes it the index of the
      // newest position.
      store.trackCount += 1;
      store.trackLat[store.trackCount] = place.lat;
      store.trackLon[store.trackCount] = place.lon;
    }
  }
}

void loadTrack(Editor& editor) {
  EditorState& state = editor.state;
  Platform& platform = editor.platform;
  std::string answer;
  for (;;) {
    answer = askLine(editor, "Which history file to load (ENTER for list, Q to quit)");
    if (answer == "Q") return;
    if (!answer.empty()) break;
    listTrackFiles(editor);
  }
  const std::string name = trackFileName(answer);
  state.turn.lastErrorNumber = 0;
  InputFile file;
  if (!openInput(platform, file, name)) {
    state.turn.lastErrorNumber = 0;
    return;
  }
  showStatusLine(editor, AnswerRow, "Loading track history from " + name, ProgressColour);
  TrackStore& track = editor.overlays.track;
  // A new track replaces the last one whole, also when it holds no record.
  track.trackCount = 0;
  TrackReading reading;
  std::string line;
  while (readLineBytes(platform, file, line)) takeTrackLine(reading, track, line);
  closeInput(file);
  state.turn.lastErrorNumber = 0;
  track.trackLoaded = true;
  if (reading.recordsSeen > TrackLimit) {
    showStatusLine(editor, AnswerRow,
                   "Track too long: only the first" + paddedNumberText(TrackLimit) + "of" +
                       paddedNumberText(static_cast<float>(reading.recordsSeen)) +
                       "positions are plotted.",
                   WarningColour);
  } else {
    showStatusLine(editor, AnswerRow, "File loading is complete.  GPS data is plotted.", Black);
  }
  drawTrack(editor);
}
