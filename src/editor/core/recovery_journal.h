#pragma once
// The recovery journal: each change of the map that is not yet saved is appended, as its command
// ends, to a file of the user's state directory ($XDG_STATE_HOME/veldor, one file per map file,
// named after a hash of the map's real path), so that a killed editor loses nothing. The next
// load of that map offers the changes; a save or a normal quit removes the file.
//
// The file is a list of records, each its payload's length and CRC-32, then the payload: first
// the head (the map's name and real path, the size and hash of the map file's bytes the changes
// start from, the count of changes a journal written anew holds in its first record), then one record per change: the time, the modification count, the COMPRESSED
// mark, the whole header and, for the point, name and label lists, the stretch that changed (the
// entries kept at the start and at the end, and the new ones between). The first change after a
// load or a save holds the whole lists; so does the first of a journal written anew once it has
// grown long, in place of the file. A record cut short by a kill, or damaged, ends the
// reading: what comes before it is the map as the last completed command left it.
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/core/editor.h"

struct JournalHead {
  std::string mapName;        // the DOS name the map was loaded or saved under
  std::string mapPath;        // its real host path
  std::uint64_t baseSize = 0;
  std::uint64_t baseHash = 0;
  int earlierChanges = 0;     // changes made before the journal was last written anew
};

struct JournalReading {
  bool valid = false;         // the head was read
  JournalHead head;
  int records = 0;            // whole change records read
  std::int64_t lastTime = 0;  // seconds since 1970 of the last one
  int modifiedCount = 0;      // as the last one left it
  bool compressed = false;
  std::uint64_t validBytes = 0;  // the head and the whole changes
};

// The hash a map file's bytes are known by.
std::uint64_t journalContentHash(std::string_view bytes);
// The head record, and a change record of `document` whose lists kept their first and last
// entries as given (all 0: the whole lists).
struct JournalStretches {
  int slotHead = 0, slotTail = 0;
  int nameHead = 0, nameTail = 0;
  int labelHead = 0, labelTail = 0;
};
std::string journalHeadRecord(const JournalHead& head);
std::string journalChangeRecord(const MapDocument& document, const JournalStretches& stretches,
                                std::int64_t time, int modifiedCount, bool compressed);
// Reads a journal's bytes: its head, and into `document` (emptied first) the map its whole
// changes build.
JournalReading readJournal(std::string_view bytes, MapDocument& document);

// After a map was read from its file (`bytes`): the journal that belongs to that file.
void noteLoadedMap(Editor& editor, std::string_view bytes);
// No journal for the map in memory (a map from no file, NEW, has none until it is saved); the
// file, if any, stays.
void forgetMapJournal(Editor& editor);
// Before a loaded map is first shown: when its journal holds changes, asks once whether to
// recover them; yes (the default) puts them into the map as one step that Ctrl-Z can undo, no
// removes the journal. A journal whose map file has changed since is not applied: it is kept
// beside as ".stale" and row 41 says so.
void offerRecovery(Editor& editor);
// After a command: the change the history recorded (or undid, or redid) goes to the journal. A
// failure is said once on row 41 and editing goes on.
void journalMapChange(Editor& editor);
// After a save that wrote `bytes`: the journal is removed; the saved file is the new start.
void noteSavedMap(Editor& editor, std::string_view bytes);
// A normal quit, and FILES Load, which gives the map up unsaved as a quit does: the journal is
// removed.
void removeMapJournal(Editor& editor);
