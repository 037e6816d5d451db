#include "editor/editing/import.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "editor/core/map_files.h"
#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "editor/core/viewport.h"
#include "editor/editing/conversion.h"
#include "editor/editing/point_editing.h"
#include "editor/editing/trim.h"
#include "map/map_codec.h"
#include "map/number_text.h"

namespace {

constexpr float MinutesPerDegree = 60;
constexpr float EndOfListY = -1;
// The other map is read in pieces of this size: a source of any length is cut down in one pass
// without being held in memory.
constexpr std::size_t ImportPieceBytes = std::size_t{64} << 10;

// One point line of the other map; false at the end of the file, where a pair cut short counts
// as not read.
bool readPair(MapReader& reader, float& x, float& y) {
  if (atEnd(reader)) return false;
  const double xValue = readNumberField(reader);
  const double yValue = readNumberField(reader);
  if (reader.pastEnd) return false;
  x = static_cast<float>(xValue);
  y = static_cast<float>(yValue);
  return true;
}

// Where the Features read are stored: the slot of the EndMarker the next one begins at, and the
// entry of featureNames its name goes to (the end text and any names after it move up).
struct FeatureStore {
  int endSlot = 0;
  int nameIndex = 0;
};

// Makes sure the list ends in an EndMarker that a new Feature can take over (a list whose last
// slot is a point would otherwise lose it). False when there is no room for one.
bool prepareStore(MapDocument& document, FeatureStore& store) {
  if (document.pointCount < 1 || document.x[document.pointCount] != 0) {
    if (document.pointCount + 1 > MaxPointSlots) return false;
    ++document.pointCount;
    document.x[document.pointCount] = 0;
    document.y[document.pointCount] = 0;
    // The new EndMarker gets an (empty) end text when no name is left for it.
    if (document.featureNameCount < featureOf(document, document.pointCount) &&
        document.featureNameCount < MaxFeatureNames) {
      document.featureNames[++document.featureNameCount].clear();
    }
  }
  store.endSlot = document.pointCount;
  store.nameIndex =
      std::min(featureOf(document, store.endSlot), document.featureNameCount + 1);
  return true;
}

void insertName(MapDocument& document, int index, const std::string& name) {
  for (int k = document.featureNameCount; k >= index; --k)
    document.featureNames[k + 1] = std::move(document.featureNames[k]);
  document.featureNames[index] = name;
  ++document.featureNameCount;
}

void endListAt(MapDocument& document, int slot) {
  document.x[slot] = 0;
  document.y[slot] = 0;
  document.pointCount = slot;
}

// The state of one reading of the other map.
struct ImportRun {
  Editor& editor;
  MapReader reader;
  ImportMode mode;
  bool storing;
  PointConversion conversion;
  PixelBox box;
  FeatureStore store;
  ImportOutcome outcome;
};

// Reads one wanted Feature, from the pair after its name line to the pair that ends it (left in
// x, y), storing and drawing its fitting points. The first two points are kept wherever they
// lie, later ones only inside the box. False when a store filled up.
bool readFeature(ImportRun& run, float colour, const std::string& name, float& x, float& y) {
  Editor& editor = run.editor;
  MapDocument& document = editor.document;
  Display& display = editor.platform.display;
  const int drawColour = toPixelValue(colour) & 15;
  const int startSlot = run.store.endSlot;
  if (run.storing) {
    if (startSlot + 2 > MaxPointSlots || document.featureNameCount + 1 > MaxFeatureNames) {
      return false;
    }
    document.y[startSlot] = toPixelValue(colour);
    insertName(document, run.store.nameIndex, name);
  }
  int kept = 0;
  bool lastOutside = false;
  bool unstorable = false;  // a kept point beyond the 16-bit range: the Feature is dropped
  bool full = false;
  ScreenPoint lastDrawn;
  for (;;) {
    if (!readPair(run.reader, x, y)) {
      // The file ends inside the Feature: it ends as if its last pair had been read.
      run.outcome.endedInFeature = true;
      x = 0;
      y = EndOfListY;
    }
    if (run.storing) editor.state.modifiedCount += 1;
    if (x == 0) break;
    const MapPosition converted = convertPoint(run.conversion, x, y);
    float newX = converted.x;
    const float newY = converted.y;
    if (newX == 0) {
      newX = 1;
      if (run.storing) showZeroXNotice(editor, y);
    }
    const bool outside = isOutside(run.box, newX, newY);
    lastOutside = outside;
    if (kept > 1 && outside) continue;
    if (run.storing) {
      const int slot = startSlot + kept + 1;
      if (slot + 1 > MaxPointSlots) {
        full = true;
        break;
      }
      if (fitsMapPixel(newX) && fitsMapPixel(newY)) {
        document.x[slot] = toPixelValue(newX);
        document.y[slot] = toPixelValue(newY);
      } else {
        unstorable = true;
        document.x[slot] = 1;  // a placeholder point; the Feature is taken out below
        document.y[slot] = 0;
      }
    }
    kept += 1;
    const ScreenPoint at = mapToScreen(editor, newX, newY);
    if (editor.drawing.penUp) {
      plotPoint(display, at.x, at.y, drawColour);
      drawCircle(display, at.x, at.y, 2, LightBlue);
      editor.drawing.penUp = false;
    } else {
      drawLine(display, lastDrawn.x, lastDrawn.y, at.x, at.y, drawColour);
    }
    lastDrawn = at;
  }
  if (!run.storing) {
    if (kept > 0) drawCircle(display, lastDrawn.x, lastDrawn.y, 3, LightGreen);
    return !full;
  }
  const bool dropped =
      unstorable || (!full && kept == 2 && lastOutside) || (full && kept == 0);
  if (dropped) {
    removeFeatureName(editor, run.store.nameIndex);
    endListAt(document, startSlot);
  } else {
    endListAt(document, startSlot + kept + 1);
    run.store.endSlot = document.pointCount;
    run.store.nameIndex += 1;
    run.outcome.featuresAdded += 1;
  }
  return !full;
}

// The point list of the other map, up to its EndMarker or the end of the file. False when a
// store filled up.
bool readPointList(ImportRun& run, bool allColours, float colourWanted) {
  float x = 1, y = 1;
  while (!atEnd(run.reader)) {
    if (!(x == 0 && y == 0) && !readPair(run.reader, x, y)) break;
    if (x == 0 && y == 0) {
      run.editor.drawing.penUp = true;
      if (atEnd(run.reader)) break;
      std::string name;
      const float colour = static_cast<float>(readNumberAndRest(run.reader, name));
      if (!allColours && colour != colourWanted) {
        // Passed over whole, up to the pair that ends it.
        bool ended = false;
        while (!ended && readPair(run.reader, x, y)) ended = x == 0;
        if (!ended) {
          run.outcome.endedInFeature = true;
          break;
        }
      } else if (!readFeature(run, colour, name, x, y)) {
        return false;
      }
    }
    if (x == 0 && y == EndOfListY) break;
  }
  return true;
}

// The labels of the other map inside the box around the view centre (all four limits
// exclusive). False when the label store filled up.
bool readLabels(ImportRun& run) {
  Editor& editor = run.editor;
  MapDocument& document = editor.document;
  const float range = document.header.mapRange;
  const float centreLat = editor.view.centreLat;
  const float centreLon = editor.view.centreLon;
  const float halfHeight = range / MinutesPerDegree;
  const float halfWidth = range / (MinutesPerDegree * std::cos(centreLat / DegreesPerRadian));
  // The end-text line of the other map.
  if (!atEnd(run.reader)) readRestOfLine(run.reader);
  while (!atEnd(run.reader)) {
    std::string text;
    float lat = 0, lon = 0, showRange = 0;
    const bool fits = readLabelFields(run.reader, text, lat, lon, showRange);
    if (run.reader.pastEnd) break;
    const bool inside = lat > centreLat - halfHeight && lat < centreLat + halfHeight &&
                        lon > centreLon - halfWidth && lon < centreLon + halfWidth;
    if (!fits || !inside || run.mode == ImportMode::overlayFeatures) continue;
    if (document.labelCount >= MaxLabels) return false;
    const int k = ++document.labelCount;
    document.labelText[k] = std::move(text);
    document.labelLat[k] = lat;
    document.labelLon[k] = lon;
    document.labelShowRange[k] = showRange;
    run.outcome.labelsAdded += 1;
  }
  return true;
}

// A problem that ended the import early: beep, and a warning on row 41 that the main loop
// shows again after the command.
void warn(Editor& editor, const std::string& text) {
  beep(editor, AttentionBeep);
  editor.state.turn.notice = text;
  showStatusLine(editor, AnswerRow, text, LightRed);
}

// The reading of the other map, from a reader that has read nothing yet.
ImportOutcome importFromReader(Editor& editor, MapReader reader, ImportMode mode, bool allColours,
                               float colour) {
  MapDocument& document = editor.document;
  ImportRun run{editor, std::move(reader), mode, mode == ImportMode::importFeatures, {}, {},
                {}, {}};
  MapHeader other;
  const bool headerFits = readHeader(run.reader, other);
  if (other.formatLine == "Compressed") {
    run.outcome.compressed = true;
    return run.outcome;
  }
  if (!headerFits || !(other.pixelsPerDegree > 0) || !std::isfinite(other.pixelsPerDegree)) {
    run.outcome.notAMap = true;
    return run.outcome;
  }
  const MapHeader& header = document.header;
  run.conversion = conversionBetween(other, header);
  run.box = rangeBoxAround(header, editor.view.centreX, editor.view.centreY);
  editor.drawing.drawStart = document.pointCount;
  if (run.storing && !prepareStore(document, run.store)) {
    run.outcome.storeFull = true;
    return run.outcome;
  }
  if (!readPointList(run, allColours, colour)) {
    run.outcome.storeFull = true;
    return run.outcome;
  }
  Display& display = editor.platform.display;
  moveTextCursor(display, 42, 1);
  printText(display, std::string(80, ' '), false);
  showStatusLine(editor, QuestionRow, "All map points converted...", LightGreen);
  if (!readLabels(run)) run.outcome.storeFull = true;
  run.outcome.damagedLine = run.reader.overlongLine;
  return run.outcome;
}

}  // namespace

ImportOutcome importMapBytes(Editor& editor, std::string_view bytes, ImportMode mode,
                             bool allColours, float colour) {
  // The bytes come in the pieces a file is read in.
  const auto nextPiece = [bytes, given = std::size_t{0}]() mutable {
    const std::string_view piece = bytes.substr(given, ImportPieceBytes);
    given += piece.size();
    return std::string(piece);
  };
  return importFromReader(editor, makeStreamedMapReader(nextPiece), mode, allColours, colour);
}

void importFromMap(Editor& editor, ImportMode mode) {
  EditorState& state = editor.state;
  const MapHeader& header = editor.document.header;
  if (mode != ImportMode::overlayFeatures &&
      (editor.view.centreLon != header.mapCentreLon || editor.view.centreLat != header.mapCentreLat)) {
    editor.view.centreLon = header.mapCentreLon;
    editor.view.centreLat = header.mapCentreLat;
    cursorToCentre(editor);
  }
  if (state.imports.importFileName.empty()) {
    state.imports.importDirectory = state.files.mapDirectory;
    state.imports.importFileName = state.imports.importDirectory;
  }
  showStatusLine(editor, QuestionRow,
                 std::string(mode == ImportMode::importFeatures ? "IMPORTING " : "OVERLAYING ") +
                     "ALL (or one) FEATURES FROM ANOTHER MAP THAT FIT WITHIN WHITE BOX",
                 LightGreen);
  std::string answer =
      askLine(editor, "Enter filename (& path if diffrnt) [" + state.imports.importFileName + "]");
  if (!answer.empty()) {
    if (answer.find('.') == std::string::npos) answer += ".MAP";
    if (answer.find('\\') == std::string::npos && answer.find(':') == std::string::npos) {
      state.imports.importFileName = state.imports.importDirectory + answer;
    } else {
      state.imports.importFileName = answer;
    }
  }
  state.turn.lastErrorNumber = 0;
  InputInProgress input;
  if (!openInput(editor.platform, input.file, state.imports.importFileName) ||
      state.turn.lastErrorNumber != 0) {
    return;
  }
  state.imports.importDirectory =
      rememberedDirectory(state.imports.importFileName, state.imports.importDirectory);

  bool allColours = true;
  float colour = 0;
  if (mode != ImportMode::importLabels) {
    const std::string colourAnswer = askLine(editor, "Color of feature to import (1 to 15) or ALL");
    allColours = colourAnswer.empty() || colourAnswer == "ALL";
    if (!allColours) colour = static_cast<float>(readNumber(colourAnswer));
  }

  // A failing read is reported by the handler; the file then ends there.
  Platform& platform = editor.platform;
  const auto nextPiece = [&platform, &input] {
    return readByteCount(platform, input.file, ImportPieceBytes);
  };
  const ImportOutcome outcome =
      importFromReader(editor, makeStreamedMapReader(nextPiece), mode, allColours, colour);
  closeInput(input.file);
  if (outcome.compressed) {
    printMessageLine(editor, "OOPS, Cannot use a map in COMPRESSED format!");
    beep(editor, AttentionBeep);
    return;
  }
  if (outcome.notAMap) {
    warn(editor, "Not a map file (no pixels per degree).  Nothing imported.");
    return;
  }
  if (mode == ImportMode::importFeatures) drawMapFrom(editor);
  if (outcome.storeFull) {
    warn(editor, "A map store is full.  Import stopped there.");
  } else if (outcome.damagedLine) {
    warn(editor, "A line longer than any map line: the file is damaged.  Imported up to there.");
  } else if (outcome.endedInFeature) {
    warn(editor, "The file ends inside a Feature.  Imported up to there.");
  }
  beep(editor, TaskDoneBeep);
}
