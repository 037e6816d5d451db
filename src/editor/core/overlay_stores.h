#pragma once
// The reference overlays' stores, held in the editor context for the whole run: the MAPLIST
// entries, the GPS track positions and the USGS CD settings kept between uses. They are filled
// by the overlay commands and drawn at the end of every drawing pass.
#include <array>
#include <string>

constexpr int MaplistLimit = 170;                   // active maps VIKO accepts from a MAPLIST
constexpr int MaplistEntryLimit = 2 * MaplistLimit;  // entries the MAPLIST store holds
constexpr int TrackLimit = 1000;                    // positions the track store holds

// Entries 1..maplistCount are used; a name beginning with "*" is a suppressed map.
struct MaplistStore {
  std::array<std::string, MaplistEntryLimit + 1> listName;
  std::array<float, MaplistEntryLimit + 1> listLat{};    // centre, degrees north
  std::array<float, MaplistEntryLimit + 1> listLon{};    // centre, degrees west positive
  std::array<float, MaplistEntryLimit + 1> listRange{};  // miles from the centre
  std::array<std::string, MaplistEntryLimit + 1> listComment;
  int maplistCount = 0;
  int activeCount = 0;
};

// Positions 1..trackCount of the last track loaded; drawn over every map once trackLoaded.
struct TrackStore {
  std::array<float, TrackLimit + 1> trackLat{};  // degrees north
  std::array<float, TrackLimit + 1> trackLon{};  // degrees west positive
  int trackCount = 0;
  bool trackLoaded = false;
};

// The lineRank bounds of a category's first filter test: ranks below rankMinimum or above
// rankMaximum are passed over.
struct RankWindow {
  int rankMinimum = 0;
  int rankMaximum = 0;
};

// USGS CD settings kept from one use to the next (the file prefix is in EditorState, the
// origin flag too, since the map set-up clears it).
struct UsgsSettings {
  std::string usgsCategory;  // e.g. "RD.GRF"
  float latExtent = 1;       // share of the 1000-pixel frame height a load keeps (1 = 100 %)
  float lonExtent = 1;       // share of the 1512-pixel frame width
  RankWindow rankWindow;     // of the last category read; 0 to 0 at start
};
