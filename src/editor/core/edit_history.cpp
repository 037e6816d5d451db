#include "editor/core/edit_history.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "editor/core/map_drawing.h"
#include "editor/core/prompts.h"
#include "map/number_text.h"

namespace {

// Heap bytes of a text beyond the text object itself (short texts are kept inside it).
std::size_t heapBytes(const std::string& text) {
  return text.capacity() > std::string().capacity() ? text.capacity() + 1 : 0;
}

std::size_t headerBytes(const MapHeader& header) {
  std::size_t bytes = heapBytes(header.formatLine);
  for (const std::string& comment : header.comments) bytes += heapBytes(comment);
  return bytes;
}

std::size_t stepBytes(const HistoryStep& step) {
  std::size_t bytes = heapBytes(step.name) + step.slots.capacity() * sizeof(MapPixel) +
                      step.names.capacity() * sizeof(std::string) +
                      step.labels.capacity() * sizeof(LabelEntry);
  for (const std::string& name : step.names) bytes += heapBytes(name);
  for (const LabelEntry& label : step.labels) bytes += heapBytes(label.text);
  if (step.headerChanged) bytes += headerBytes(step.header);
  return bytes;
}

// The entries of a list the two sides share at its start and at its end; `same`(i, j) compares
// entry i of the side before with entry j of the side after (both from 1).
struct CommonEnds {
  int head = 0;
  int tail = 0;
};
template <typename Same>
CommonEnds commonEnds(int before, int after, Same same) {
  CommonEnds ends;
  const int shorter = std::min(before, after);
  while (ends.head < shorter && same(ends.head + 1, ends.head + 1)) ++ends.head;
  while (ends.tail < shorter - ends.head && same(before - ends.tail, after - ends.tail)) {
    ++ends.tail;
  }
  return ends;
}

// Puts `middle` between the first `head` and the last `tail` of the `count` entries of a list
// (read with `take`, written with `put`, from 1) and leaves the entries it replaced in `middle`.
template <typename Entry, typename Take, typename Put>
void swapMiddle(int& count, int head, int tail, std::vector<Entry>& middle, Take take, Put put) {
  const int oldLength = count - head - tail;
  const int newLength = static_cast<int>(middle.size());
  std::vector<Entry> taken;
  taken.reserve(static_cast<std::size_t>(oldLength));
  for (int index = head + 1; index <= head + oldLength; ++index) taken.push_back(take(index));
  // The tail moves to its new place, copied from the end that is not overwritten first.
  const int shift = newLength - oldLength;
  if (shift > 0) {
    for (int index = count; index > count - tail; --index) put(index + shift, take(index));
  } else if (shift < 0) {
    for (int index = count - tail + 1; index <= count; ++index) put(index + shift, take(index));
  }
  for (int offset = 0; offset < newLength; ++offset) {
    put(head + 1 + offset, std::move(middle[static_cast<std::size_t>(offset)]));
  }
  // Entries left beyond a list that shrank are emptied, as the edits leave them.
  for (int index = count + shift + 1; index <= count; ++index) put(index, Entry{});
  middle = std::move(taken);
  count += shift;
}

// Numbers compare by their bits: a value that is no number (NaN) equals itself, so a map that
// holds one does not look changed after every command.
bool same(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool sameHeader(const MapHeader& a, const MapHeader& b) {
  return same(a.originLat, b.originLat) && same(a.originLon, b.originLon) &&
         same(a.pixelsPerDegree, b.pixelsPerDegree) && same(a.mapCentreLat, b.mapCentreLat) &&
         same(a.mapCentreLon, b.mapCentreLon) && same(a.mapRange, b.mapRange) &&
         same(a.reserved, b.reserved) && a.comments == b.comments && a.formatLine == b.formatLine;
}

// The used part of a map copied over another; what lies beyond the counts is not copied.
void copyUsed(const MapDocument& from, MapDocument& to) {
  to.header = from.header;
  const auto slotEnd = static_cast<std::ptrdiff_t>(from.pointCount) + 1;
  std::copy(from.x.begin(), from.x.begin() + slotEnd, to.x.begin());
  std::copy(from.y.begin(), from.y.begin() + slotEnd, to.y.begin());
  std::copy(from.featureNames.begin(), from.featureNames.begin() + from.featureNameCount + 1,
            to.featureNames.begin());
  const auto labelEnd = static_cast<std::ptrdiff_t>(from.labelCount) + 1;
  std::copy(from.labelText.begin(), from.labelText.begin() + labelEnd, to.labelText.begin());
  std::copy(from.labelLat.begin(), from.labelLat.begin() + labelEnd, to.labelLat.begin());
  std::copy(from.labelLon.begin(), from.labelLon.begin() + labelEnd, to.labelLon.begin());
  std::copy(from.labelShowRange.begin(), from.labelShowRange.begin() + labelEnd,
            to.labelShowRange.begin());
  to.pointCount = from.pointCount;
  to.featureNameCount = from.featureNameCount;
  to.labelCount = from.labelCount;
}

bool sameSlot(const MapDocument& a, int i, const MapDocument& b, int j) {
  return a.x[i] == b.x[j] && a.y[i] == b.y[j];
}
bool sameLabel(const MapDocument& a, int i, const MapDocument& b, int j) {
  return a.labelText[i] == b.labelText[j] && same(a.labelLat[i], b.labelLat[j]) &&
         same(a.labelLon[i], b.labelLon[j]) && same(a.labelShowRange[i], b.labelShowRange[j]);
}

bool sameMap(const MapDocument& a, const MapDocument& b) {
  if (a.pointCount != b.pointCount || a.featureNameCount != b.featureNameCount ||
      a.labelCount != b.labelCount || !sameHeader(a.header, b.header)) {
    return false;
  }
  const auto slotEnd = static_cast<std::ptrdiff_t>(a.pointCount) + 1;
  if (!std::equal(a.x.begin() + 1, a.x.begin() + slotEnd, b.x.begin() + 1) ||
      !std::equal(a.y.begin() + 1, a.y.begin() + slotEnd, b.y.begin() + 1) ||
      !std::equal(a.featureNames.begin() + 1, a.featureNames.begin() + a.featureNameCount + 1,
                  b.featureNames.begin() + 1)) {
    return false;
  }
  for (int label = 1; label <= a.labelCount; ++label) {
    if (!sameLabel(a, label, b, label)) return false;
  }
  return true;
}

HistoryStep& stepAt(EditHistory& history, int position) {
  return history.steps[static_cast<std::size_t>((history.oldest + position) % HistoryStepLimit)];
}

void dropOldest(EditHistory& history) {
  HistoryStep& step = stepAt(history, 0);
  history.bytes -= step.bytes;
  step = HistoryStep{};
  history.oldest = (history.oldest + 1) % HistoryStepLimit;
  history.count -= 1;
  history.undoable = std::max(history.undoable - 1, 0);
}

void dropRedoable(EditHistory& history) {
  while (history.count > history.undoable) {
    HistoryStep& step = stepAt(history, history.count - 1);
    history.bytes -= step.bytes;
    step = HistoryStep{};
    history.count -= 1;
  }
}

// The side of the change the step holds goes into the map, and the map's side into the step.
void swapSides(Editor& editor, HistoryStep& step) {
  MapDocument& document = editor.document;
  swapSlotStretch(document, step.slotHead, step.slotTail, step.slots);
  swapNameStretch(document, step.nameHead, step.nameTail, step.names);
  swapLabelStretch(document, step.labelHead, step.labelTail, step.labels);
  if (step.headerChanged) std::swap(document.header, step.header);
  EditorState& state = editor.state;
  std::swap(state.selection.currentPoint, step.currentPoint);
  std::swap(state.selection.currentFeature, step.currentFeature);
  std::swap(state.selection.currentLabel, step.currentLabel);
  EditHistory& history = editor.history;
  history.bytes -= step.bytes;
  step.bytes = stepBytes(step);
  history.bytes += step.bytes;
  copyUsed(document, history.recorded);
  history.changed = &step;
}

// Row 41 after an undo or a redo: what was done and how many steps are left that way. The name
// is cut so that the line keeps within the 78 characters of the row.
void tellStep(Editor& editor, std::string_view done, const std::string& name, int left,
              std::string_view way) {
  const std::string rest = ".  " + numberText(static_cast<float>(left)) + " more can be " +
                           std::string(way) + ".";
  const std::size_t room = 78 - done.size() - rest.size();
  showStatusLine(editor, AnswerRow, std::string(done) + name.substr(0, room) + rest, White);
}

void tellNothing(Editor& editor, std::string_view text) {
  showStatusLine(editor, AnswerRow, text, LightRed);
  beep(editor, AttentionBeep);
}

// What an undo or a redo does after the map has changed back: the change is counted (the quit
// dialogue offers to save), a label move armed on the map before is given up, and the map is
// drawn again, also over a display the USGS overlay froze.
void showChangedMap(Editor& editor) {
  EditorState& state = editor.state;
  state.modifiedCount += 1;
  state.selection.pendingLabelMove = false;
  state.screen.displayFrozen = false;
  redrawMap(editor);
}

}  // namespace

void swapSlotStretch(MapDocument& document, int head, int tail, std::vector<MapPixel>& middle) {
  swapMiddle(
      document.pointCount, head, tail, middle,
      [&document](int slot) { return MapPixel{document.x[slot], document.y[slot]}; },
      [&document](int slot, MapPixel pixel) {
        document.x[slot] = pixel.x;
        document.y[slot] = pixel.y;
      });
}

void swapNameStretch(MapDocument& document, int head, int tail, std::vector<std::string>& middle) {
  swapMiddle(
      document.featureNameCount, head, tail, middle,
      [&document](int index) { return std::move(document.featureNames[index]); },
      [&document](int index, std::string&& name) {
        document.featureNames[index] = std::move(name);
      });
}

void swapLabelStretch(MapDocument& document, int head, int tail, std::vector<LabelEntry>& middle) {
  swapMiddle(
      document.labelCount, head, tail, middle,
      [&document](int index) {
        return LabelEntry{std::move(document.labelText[index]), document.labelLat[index],
                          document.labelLon[index], document.labelShowRange[index]};
      },
      [&document](int index, LabelEntry&& label) {
        document.labelText[index] = std::move(label.text);
        document.labelLat[index] = label.lat;
        document.labelLon[index] = label.lon;
        document.labelShowRange[index] = label.showRange;
      });
}

void clearHistory(Editor& editor) {
  EditHistory& history = editor.history;
  for (int position = 0; position < history.count; ++position) stepAt(history, position) = {};
  history.oldest = 0;
  history.count = 0;
  history.undoable = 0;
  history.bytes = 0;
  history.changed = nullptr;
  copyUsed(editor.document, history.recorded);
}

void beginCommand(Editor& editor) {
  CommandStart& command = editor.history.command;
  const EditorState& state = editor.state;
  command.key = state.turn.key;
  command.menuLetter = 0;
  command.currentPoint = state.selection.currentPoint;
  command.currentFeature = state.selection.currentFeature;
  command.currentLabel = state.selection.currentLabel;
  command.open = true;
}

HistoryStep* recordMapChange(Editor& editor) {
  EditHistory& history = editor.history;
  const MapDocument& before = history.recorded;
  const MapDocument& after = editor.document;
  if (sameMap(before, after)) return nullptr;
  dropRedoable(history);
  if (history.count == HistoryStepLimit) dropOldest(history);
  HistoryStep& step = stepAt(history, history.count);
  step = HistoryStep{};

  const CommonEnds slots = commonEnds(before.pointCount, after.pointCount, [&](int i, int j) {
    return sameSlot(before, i, after, j);
  });
  step.slotHead = slots.head;
  step.slotTail = slots.tail;
  for (int slot = slots.head + 1; slot <= before.pointCount - slots.tail; ++slot) {
    step.slots.push_back(MapPixel{before.x[slot], before.y[slot]});
  }
  const CommonEnds names =
      commonEnds(before.featureNameCount, after.featureNameCount,
                 [&](int i, int j) { return before.featureNames[i] == after.featureNames[j]; });
  step.nameHead = names.head;
  step.nameTail = names.tail;
  step.names.assign(before.featureNames.begin() + names.head + 1,
                    before.featureNames.begin() + (before.featureNameCount - names.tail) + 1);
  const CommonEnds labels = commonEnds(before.labelCount, after.labelCount, [&](int i, int j) {
    return sameLabel(before, i, after, j);
  });
  step.labelHead = labels.head;
  step.labelTail = labels.tail;
  for (int label = labels.head + 1; label <= before.labelCount - labels.tail; ++label) {
    step.labels.push_back(LabelEntry{before.labelText[label], before.labelLat[label],
                                     before.labelLon[label], before.labelShowRange[label]});
  }
  step.headerChanged = !sameHeader(before.header, after.header);
  if (step.headerChanged) step.header = before.header;
  step.slots.shrink_to_fit();
  step.labels.shrink_to_fit();
  const CommandStart& command = history.command;
  step.currentPoint = command.currentPoint;
  step.currentFeature = command.currentFeature;
  step.currentLabel = command.currentLabel;
  step.bytes = stepBytes(step);

  history.bytes += step.bytes;
  history.count += 1;
  history.undoable = history.count;
  // The oldest steps go while the steps hold more than their budget; the newest always stays.
  while (history.bytes > HistoryByteLimit && history.count > 1) dropOldest(history);
  copyUsed(after, history.recorded);
  history.changed = &stepAt(history, history.count - 1);
  return history.changed;
}

bool stepBack(Editor& editor) {
  EditHistory& history = editor.history;
  if (history.undoable == 0) return false;
  history.undoable -= 1;
  swapSides(editor, stepAt(history, history.undoable));
  return true;
}

bool stepForward(Editor& editor) {
  EditHistory& history = editor.history;
  if (history.undoable == history.count) return false;
  swapSides(editor, stepAt(history, history.undoable));
  history.undoable += 1;
  return true;
}

void undoLastChange(Editor& editor) {
  if (!stepBack(editor)) {
    tellNothing(editor, "Nothing to undo.");
    return;
  }
  showChangedMap(editor);
  EditHistory& history = editor.history;
  tellStep(editor, "Undone: ", stepAt(history, history.undoable).name, history.undoable, "undone");
}

void redoLastChange(Editor& editor) {
  if (!stepForward(editor)) {
    tellNothing(editor, "Nothing to redo.");
    return;
  }
  showChangedMap(editor);
  EditHistory& history = editor.history;
  tellStep(editor, "Redone: ", stepAt(history, history.undoable - 1).name,
           history.count - history.undoable, "redone");
}

std::size_t historyBytes(const EditHistory& history) {
  std::size_t bytes = sizeof(EditHistory) + history.bytes + headerBytes(history.recorded.header);
  for (int index = 1; index <= history.recorded.featureNameCount; ++index) {
    bytes += heapBytes(history.recorded.featureNames[static_cast<std::size_t>(index)]);
  }
  for (int index = 1; index <= history.recorded.labelCount; ++index) {
    bytes += heapBytes(history.recorded.labelText[static_cast<std::size_t>(index)]);
  }
  return bytes;
}
