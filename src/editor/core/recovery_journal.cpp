/*
 * Turns map changes into checksummed records and rebuilds a map from them. After a load,
 * noteLoadedMap sets the journal's path and base hash, and offerRecovery then compares these with
 * the head of the file found there. Each later command passes through journalMapChange, which
 * either appends the changed stretch or writes the head and whole map anew. The shared state is
 * editor.journal: an empty path means no journal is kept, and a byte count of 0 means the next
 * change must write the file whole. Writer and reader must keep the same field order, as the
 * records carry no field names.
 */
#include "editor/core/recovery_journal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <utility>
#include <vector>

#include "editor/core/edit_history.h"
#include "editor/core/prompts.h"
#include "map/number_text.h"
#include "platform/private_files.h"

namespace {

constexpr std::string_view JournalMagic = "VELDOR JOURNAL 1\n";
// First byte of a change payload; readJournal stops at a record that begins with anything else.
constexpr char ChangeKind = 'C';
// No record of a map the stores can hold comes near this; a larger length is damage.
constexpr std::uint32_t MaxRecordBytes = std::uint32_t{64} << 20;
// A journal grown beyond this is written again as the whole map; one up to the larger size is read.
constexpr std::uint64_t JournalRewriteBytes = std::uint64_t{16} << 20;
constexpr std::size_t MaxJournalBytes = std::size_t{64} << 20;

// Builds the table for the reflected CRC-32 at compile time. Each entry is the effect of shifting
// one byte value out through eight steps: entry 128 shifts down to 1 in seven steps and the eighth
// gives 0xEDB88320.
constexpr std::array<std::uint32_t, 256> crcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<std::uint32_t, 256> CrcTable = crcTable();

std::uint32_t crc32(std::string_view bytes) {
  // Starting from all ones and inverting at the end makes leading zero bytes count; empty input
  // gives 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) c = CrcTable[(c ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Little-endian fields, written and read back with every length checked.
void putUnsigned(std::string& out, std::uint64_t value, int bytes) {
  // The lowest byte goes first whatever the host's byte order: 258 in four bytes is 2, 1, 0, 0.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
// A negative value is stored as its 32-bit two's complement, so -1 becomes four 0xFF bytes and
// Reader::integer gives -1 back.
void putInt(std::string& out, int value) { putUnsigned(out, static_cast<std::uint32_t>(value), 4); }
void putFloat(std::string& out, float value) {
  // The bit pattern is stored instead of a decimal text, so a coordinate comes back exactly as it
  // was.
  putUnsigned(out, std::bit_cast<std::uint32_t>(value), 4);
}
void putText(std::string& out, std::string_view text) {
  putUnsigned(out, text.size(), 4);
  out += text;
}

// Takes fields off the front of a view of the journal's bytes. Failure sticks: after one read that
// runs short, numbers come back as 0 and texts as empty, so a caller can read a whole run of
// fields and test ok once at the end. The viewed bytes must outlive the reader.
struct Reader {
  std::string_view bytes;
  bool ok = true;

  std::uint64_t number(int count) {
    if (!ok || bytes.size() < static_cast<std::size_t>(count)) {
      ok = false;
      return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)])}
               << (8 * i);
    }
    bytes.remove_prefix(static_cast<std::size_t>(count));
    return value;
  }
  int integer() { return static_cast<int>(static_cast<std::int32_t>(number(4))); }
  float real() { return std::bit_cast<float>(static_cast<std::uint32_t>(number(4))); }
  std::string text() {
    const std::uint64_t length = number(4);
    // The stored length is tested against what is left before it is used, so a damaged length
    // cannot take bytes from beyond the payload.
    if (!ok || bytes.size() < length) {
      ok = false;
      return {};
    }
    std::string value(bytes.substr(0, length));
    bytes.remove_prefix(length);
    return value;
  }
};

// The length and checksum cover the payload alone, giving eight bytes of frame before it;
// nextPayload undoes this.
std::string framed(const std::string& payload) {
  std::string record;
  putUnsigned(record, payload.size(), 4);
  putUnsigned(record, crc32(payload), 4);
  return record + payload;
}

// The next whole record's payload; false at the end or at a record cut short or damaged.
bool nextPayload(std::string_view& rest, std::string_view& payload) {
  Reader frame{rest};
  const std::uint64_t length = frame.number(4);
  const auto sum = static_cast<std::uint32_t>(frame.number(4));
  // The length is judged before the checksum is computed, so a wrong one costs no pass over the
  // bytes.
  if (!frame.ok || length > MaxRecordBytes || frame.bytes.size() < length) return false;
  payload = frame.bytes.substr(0, length);
  if (crc32(payload) != sum) return false;
  // The remaining view moves on only after the checksum agrees. On failure it still begins at the
  // bad record, which lets readJournal work out how many bytes were good.
  rest = frame.bytes.substr(length);
  return true;
}

// One list's stretch: the count kept at its start and at its end, the entries between.
template <typename Entry>
struct Stretch {
  int head = 0;
  int tail = 0;
  std::vector<Entry> entries;
};

template <typename Entry, typename Read>
Stretch<Entry> readStretch(Reader& reader, Read read) {
  Stretch<Entry> stretch;
  stretch.head = reader.integer();
  stretch.tail = reader.integer();
  const int count = reader.integer();
  // Every entry kind takes at least four bytes, so a count above the bytes left must be wrong and
  // is refused before any entry is read.
  if (count < 0 || static_cast<std::size_t>(count) > reader.bytes.size()) reader.ok = false;
  for (int i = 0; reader.ok && i < count; ++i) stretch.entries.push_back(read());
  return stretch;
}

// Whether the stretch fits a list of `count` entries that may hold `limit`.
template <typename Entry>
bool fits(const Stretch<Entry>& stretch, int count, int limit) {
  // Summed wide: the counts read may be any 32-bit values.
  const long long head = stretch.head, tail = stretch.tail;
  const auto length = static_cast<long long>(stretch.entries.size());
  // The kept ends must not overlap in the old list, and the new list must not exceed its limit.
  // With 10 entries, head 4 and tail 5, one old entry is replaced; three new ones make 4 + 3 + 5 =
  // 12.
  return head >= 0 && tail >= 0 && head + tail <= count && head + length + tail <= limit;
}

// Applies one change record to the map its earlier records built; false (the map untouched)
// when the record does not fit it.
bool applyChange(Reader& reader, MapDocument& document, JournalReading& reading) {
  // The kind byte has already been taken by readJournal. From here the fields follow the order in
  // which journalChangeRecord writes them.
  const auto time = static_cast<std::int64_t>(reader.number(8));
  const int modifiedCount = reader.integer();
  const bool compressed = reader.number(1) != 0;
  MapHeader header;
  for (float* field : {&header.originLat, &header.originLon, &header.pixelsPerDegree,
                       &header.mapCentreLat, &header.mapCentreLon, &header.mapRange,
                       &header.reserved}) {
    *field = reader.real();
  }
  for (int line = 1; line <= HeaderCommentCount; ++line) header.comments[line] = reader.text();
  header.formatLine = reader.text();
  auto slots = readStretch<MapPixel>(reader, [&reader] {
    const auto x = static_cast<std::int16_t>(reader.number(2));
    return MapPixel{x, static_cast<std::int16_t>(reader.number(2))};
  });
  auto names = readStretch<std::string>(reader, [&reader] { return reader.text(); });
  auto labels = readStretch<LabelEntry>(reader, [&reader] {
    LabelEntry label;
    label.text = reader.text();
    label.lat = reader.real();
    label.lon = reader.real();
    label.showRange = reader.real();
    return label;
  });
  // Bytes left over after the last list also refuse the record, since its layout is then not the
  // one read here.
  if (!reader.ok || !reader.bytes.empty() || !fits(slots, document.pointCount, MaxPointSlots) ||
      !fits(names, document.featureNameCount, MaxFeatureNames) ||
      !fits(labels, document.labelCount, MaxLabels)) {
    return false;
  }
  // All reading and checking is finished by now, so a refused record never leaves the header
  // changed and the lists old.
  document.header = std::move(header);
  swapSlotStretch(document, slots.head, slots.tail, slots.entries);
  swapNameStretch(document, names.head, names.tail, names.entries);
  swapLabelStretch(document, labels.head, labels.tail, labels.entries);
  reading.lastTime = time;
  reading.modifiedCount = modifiedCount;
  reading.compressed = compressed;
  return true;
}

std::string hexText(std::uint64_t value) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Digits are filled from the right, lowest four bits first, so the text always has 16
  // characters: 255 gives fourteen zeros and then ff.
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 15];
  return text;
}

// A failure of the journal is said once a run, on row 41; the editing goes on without it.
void tellJournalFailure(Editor& editor, const std::string& problem) {
  RecoveryJournal& journal = editor.journal;
  if (journal.failureTold) return;
  journal.failureTold = true;
  std::string text = " No recovery journal: " + problem;
  showStatusLine(editor, AnswerRow, text.substr(0, 78), LightRed);
}

// Points the journal at the file that belongs to the map file `mapFileName` names, whose bytes
// are `bytes` (as just read or written).
void useJournalFor(Editor& editor, std::string_view bytes) {
  RecoveryJournal& journal = editor.journal;
  // Clearing first means that each early return below leaves the path empty, which
  // journalMapChange takes as no journal.
  forgetMapJournal(editor);
  const ResolvedName resolved =
      resolveDosName(editor.platform.files, editor.state.files.mapFileName, false);
  journal.mapPath = resolved.error == 0 ? realHostPath(resolved.hostPath) : "";
  if (journal.mapPath.empty()) return;
  std::string directory;
  // On failure the reason stays in journal.problem, and journalMapChange shows it at the first
  // change instead of at the load.
  if (!privateDirectory(journal.stateHome, "veldor", directory, journal.problem)) return;
  // The hash gives a fixed-length name free of path separators. The full path is also kept in the
  // head, and offerRecovery compares it in case two paths share a hash.
  journal.path = directory + "/" + hexText(journalContentHash(journal.mapPath)) + ".journal";
  // The size and hash describe the file the changes start from; both must match again before a
  // recovery is offered.
  journal.baseSize = bytes.size();
  journal.baseHash = journalContentHash(bytes);
}

JournalStretches stretchesOf(const HistoryStep& step) {
  // The values are matched by position, so their order must stay that of the members of
  // JournalStretches.
  return {step.slotHead, step.slotTail, step.nameHead, step.nameTail, step.labelHead,
          step.labelTail};
}

}  // namespace

std::uint64_t journalContentHash(std::string_view bytes) {
  // Used both for the path in the journal's name and for the map file's contents. Changing it
  // would make existing journals impossible to find or match. The multiplication wraps at 64 bits,
  // as unsigned arithmetic defines.
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (const char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string journalHeadRecord(const JournalHead& head) {
  // The magic goes in without a length before it, as readJournal compares it directly with the
  // start of the payload.
  std::string payload(JournalMagic);
  putText(payload, head.mapName);
  putText(payload, head.mapPath);
  putUnsigned(payload, head.baseSize, 8);
  putUnsigned(payload, head.baseHash, 8);
  putInt(payload, head.earlierChanges);
  return framed(payload);
}

// Writes the document as it stands after the change. The stretch counts say how much of each list
// is unchanged at either end, so only the middle is stored.
std::string journalChangeRecord(const MapDocument& document, const JournalStretches& stretches,
                                std::int64_t time, int modifiedCount, bool compressed) {
  std::string payload(1, ChangeKind);
  putUnsigned(payload, static_cast<std::uint64_t>(time), 8);
  putInt(payload, modifiedCount);
  putUnsigned(payload, compressed ? 1 : 0, 1);
  const MapHeader& header = document.header;
  for (const float field : {header.originLat, header.originLon, header.pixelsPerDegree,
                            header.mapCentreLat, header.mapCentreLon, header.mapRange,
                            header.reserved}) {
    putFloat(payload, field);
  }
  for (int line = 1; line <= HeaderCommentCount; ++line) putText(payload, header.comments[line]);
  putText(payload, header.formatLine);
  putInt(payload, stretches.slotHead);
  putInt(payload, stretches.slotTail);
  putInt(payload, document.pointCount - stretches.slotHead - stretches.slotTail);
  // Slots count from 1. With 100 points, a head of 40 and a tail of 58, the count written is 2 and
  // the loop stores slots 41 and 42.
  for (int slot = stretches.slotHead + 1; slot <= document.pointCount - stretches.slotTail; ++slot) {
    putUnsigned(payload, static_cast<std::uint16_t>(document.x[slot]), 2);
    putUnsigned(payload, static_cast<std::uint16_t>(document.y[slot]), 2);
  }
  putInt(payload, stretches.nameHead);
  putInt(payload, stretches.nameTail);
  putInt(payload, document.featureNameCount - stretches.nameHead - stretches.nameTail);
  for (int index = stretches.nameHead + 1;
       index <= document.featureNameCount - stretches.nameTail; ++index) {
    putText(payload, document.featureNames[index]);
  }
  putInt(payload, stretches.labelHead);
  putInt(payload, stretches.labelTail);
  putInt(payload, document.labelCount - stretches.labelHead - stretches.labelTail);
  for (int index = stretches.labelHead + 1; index <= document.labelCount - stretches.labelTail;
       ++index) {
    putText(payload, document.labelText[index]);
    putFloat(payload, document.labelLat[index]);
    putFloat(payload, document.labelLon[index]);
    putFloat(payload, document.labelShowRange[index]);
  }
  return framed(payload);
}

// Replays the records in order onto an emptied document. The first change must therefore have
// heads and tails of 0, since nothing exists yet for it to keep; a partial stretch there fails the
// fit and ends the reading.
JournalReading readJournal(std::string_view bytes, MapDocument& document) {
  JournalReading reading;
  clearDocument(document);
  std::string_view rest = bytes;
  std::string_view payload;
  if (!nextPayload(rest, payload) || payload.substr(0, JournalMagic.size()) != JournalMagic) {
    return reading;
  }
  Reader head{payload.substr(JournalMagic.size())};
  reading.head.mapName = head.text();
  reading.head.mapPath = head.text();
  reading.head.baseSize = head.number(8);
  reading.head.baseHash = head.number(8);
  reading.head.earlierChanges = head.integer();
  // A head that is short or has bytes left over leaves valid false, and offerRecovery then removes
  // the file.
  if (!head.ok || !head.bytes.empty()) return reading;
  reading.valid = true;
  // What nextPayload has not consumed is subtracted from the whole, giving the length of the good
  // part up to here.
  reading.validBytes = bytes.size() - rest.size();
  while (nextPayload(rest, payload)) {
    Reader change{payload};
    // An empty payload yields 0 here, which is not the kind byte, so it ends the reading as damage
    // does.
    if (change.number(1) != static_cast<unsigned char>(ChangeKind) ||
        !applyChange(change, document, reading)) {
      break;
    }
    reading.records += 1;
    // Moved on only after the change was applied, so a record that passes its checksum but does
    // not fit stays outside the valid length.
    reading.validBytes = bytes.size() - rest.size();
  }
  return reading;
}

void noteLoadedMap(Editor& editor, std::string_view bytes) { useJournalFor(editor, bytes); }

void forgetMapJournal(Editor& editor) {
  RecoveryJournal& journal = editor.journal;
  journal.path.clear();
  journal.mapPath.clear();
  journal.problem.clear();
  // With 0 here, the first change after a load or save writes the whole map instead of appending.
  // The failureTold mark is left alone, as it lasts for the run.
  journal.bytes = 0;
  journal.records = 0;
}

void offerRecovery(Editor& editor) {
  RecoveryJournal& journal = editor.journal;
  std::string bytes;
  if (journal.path.empty() || !readPrivateFile(journal.path, MaxJournalBytes, bytes)) return;
  // The journal is replayed into a separate document, so the loaded map stays as it is until the
  // user accepts.
  auto recovered = std::make_unique<MapDocument>();
  const JournalReading reading = readJournal(bytes, *recovered);
  // A journal with a good head but no whole change has nothing to offer and is removed without a
  // question.
  if (!reading.valid || reading.records == 0 || reading.head.mapPath != journal.mapPath) {
    removePrivateFile(journal.path);
    return;
  }
  const std::string when = localDateTimeText(reading.lastTime);
  if (reading.head.baseSize != journal.baseSize || reading.head.baseHash != journal.baseHash) {
    // The file was changed by someone else since: the changes are not laid over it blindly.
    renamePrivateFile(journal.path, journal.path + ".stale");
    editor.state.turn.loadProblem =
        " Changes of " + when + " NOT recovered: the map file changed since.";
    return;
  }
  // A rewrite folds earlier changes into one record. If 12 came before it, the head holds 12 and
  // the whole-map record adds 1, so 13 are reported.
  const int changes = reading.head.earlierChanges + reading.records;
  const std::string count = numberText(static_cast<float>(changes));
  const std::string question = "Recover " + count + " unsaved change" +
                               (changes == 1 ? "" : "s") + " (last " + when +
                               ")  (Y/N) [Y]";
  // Only N declines, in either case since askKey turns letters upper case; any other key recovers.
  if (askKey(editor, question) == "N") {
    removePrivateFile(journal.path);
    return;
  }
  // The changes become one step of the history, so Ctrl-Z brings back the map as saved.
  beginCommand(editor);
  editor.document = *recovered;
  if (HistoryStep* step = recordMapChange(editor)) step->name = "Recovered changes";
  editor.history.changed = nullptr;  // already in the journal
  EditorState& state = editor.state;
  state.settings.compressed = reading.compressed;
  // A recorded count of 0 is raised to 1, so a recovered map never has a modification count of
  // zero.
  state.modifiedCount = std::max(reading.modifiedCount, 1);
  // A record cut short at the end is left to the next change, which writes the journal anew.
  journal.bytes = bytes.size() == reading.validBytes ? reading.validBytes : 0;
  // The total is carried on, so a later rewrite puts the earlier changes into its head.
  journal.records = changes;
  state.turn.loadProblem = " Recovered " + count + " unsaved change" + (changes == 1 ? "" : "s") +
                           ".  Ctrl-Z undoes them.";
}

void journalMapChange(Editor& editor) {
  // The step is taken and cleared together, even when no journal is kept, so a later command that
  // changes nothing does not write it again.
  const HistoryStep* step = std::exchange(editor.history.changed, nullptr);
  RecoveryJournal& journal = editor.journal;
  if (step == nullptr) return;
  if (journal.path.empty()) {
    if (!journal.problem.empty()) tellJournalFailure(editor, journal.problem);
    return;
  }
  const EditorState& state = editor.state;
  std::string problem;
  // Appending needs a file whose good length is known and that has not passed the rewrite size. If
  // the append fails, control falls through to the full rewrite below.
  if (journal.bytes != 0 && journal.bytes <= JournalRewriteBytes) {
    const std::string record =
        journalChangeRecord(editor.document, stretchesOf(*step), wallClockSeconds(),
                            state.modifiedCount, state.settings.compressed);
    if (appendPrivateFile(journal.path, journal.bytes, record, problem)) {
      journal.bytes += record.size();
      journal.records += 1;
      return;
    }
  }
  // A new journal, or one that could not be added to or has grown long: the head and the whole
  // map, in place of what was there.
  const std::string bytes =
      journalHeadRecord({state.files.mapFileName, journal.mapPath, journal.baseSize,
                         journal.baseHash, journal.records}) +
      journalChangeRecord(editor.document, {}, wallClockSeconds(), state.modifiedCount,
                          state.settings.compressed);
  // The head was given the number of changes before this one, and the empty stretches make the
  // record hold the whole lists, so the new file needs nothing from the old.
  if (writePrivateFile(journal.path, bytes, problem)) {
    journal.bytes = bytes.size();
    journal.records += 1;
    return;
  }
  // The size is no longer relied on, so the next change tries a full write again, though the user
  // is told of a failure only once.
  journal.bytes = 0;
  tellJournalFailure(editor, problem);
}

void noteSavedMap(Editor& editor, std::string_view bytes) {
  // The old journal must go first, while journal.path still names it; useJournalFor clears that
  // path and sets the one for the current map file name.
  removeMapJournal(editor);
  useJournalFor(editor, bytes);
}

void removeMapJournal(Editor& editor) {
  // The file is removed before the state is cleared, because forgetMapJournal empties the path
  // needed here.
  if (!editor.journal.path.empty()) removePrivateFile(editor.journal.path);
  forgetMapJournal(editor);
}
