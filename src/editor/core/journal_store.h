#pragma once
// The recovery journal of the map being edited, held in the editor context: where its file is,
// which map file it applies to and how much of it has been written.
#include <cstdint>
#include <string>

struct RecoveryJournal {
  std::string stateHome;      // base of the state directory; empty: from the environment
  std::string path;           // the journal file of the map; empty: none (a new map not saved)
  std::string mapPath;        // the map file's real host path, as the journal records it
  std::uint64_t baseSize = 0; // the map file's bytes the journal's changes start from
  std::uint64_t baseHash = 0;
  std::uint64_t bytes = 0;    // whole records in the file; 0: no file written yet
  int records = 0;            // changes since the map file (the journal's count of them)
  std::string problem;        // why the map has no journal file (an unusable state directory)
  bool failureTold = false;   // a journal failure has been said once this run
};
