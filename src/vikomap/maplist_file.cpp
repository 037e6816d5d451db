#include "vikomap/maplist_file.h"

#include <algorithm>
#include <system_error>

#include "map/number_text.h"
#include "platform/text.h"
#include "vikomap/failure.h"
#include "vikomap/map_summary.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* BeginLine = "* BEGIN *";
constexpr const char* LineEnd = "\r\n";
// The four numbered lines the reader skips: the first three keep their text after the number.
constexpr const char* HeaderLines[] = {"0,MAPLIST for VIKO: map name, centre LAT, LON, RANGE, comment",
                                       "0,longitudes west positive, ranges in miles",
                                       "0,a name beginning with * is suppressed", "0"};

// The name of an entry line as the reader takes it (leading blanks dropped), upper case, and
// without the "*" of a suppressed map, so that a map listed again replaces its entry.
std::string entryKey(const std::string& line) {
  std::string name = line.substr(0, line.find(','));
  name.erase(0, name.find_first_not_of(' '));
  if (!name.empty() && name[0] == '*') name.erase(0, 1);
  upperCase(name);
  return name;
}

// Commas end a field of the entry line; line ends and byte 26 end more.
std::string fieldText(std::string text) {
  for (char& c : text)
    if (c == ',' || c == '\r' || c == '\n' || c == 26) c = ' ';
  return text;
}

}  // namespace

std::string maplistEntryLine(const std::string& fileName, const MapHeader& header) {
  return fieldText(fileName) + "," + numberText(header.mapCentreLat) + "," +
         numberText(header.mapCentreLon) + "," + numberText(header.mapRange) + "," +
         fieldText(header.comments[1]);
}

std::string maplistBytes(const std::vector<std::string>& entries, const std::string* existing) {
  std::vector<std::string> head(std::begin(HeaderLines), std::end(HeaderLines));
  head.emplace_back(BeginLine);
  std::vector<std::string> listed;
  if (existing != nullptr) {
    const std::vector<std::string> lines = textLines(*existing);
    const auto begin = std::find(lines.begin(), lines.end(), BeginLine);
    if (begin == lines.end()) fail("no \"* BEGIN *\" line: not a MAPLIST to add to");
    head.assign(lines.begin(), begin + 1);
    listed.assign(begin + 1, lines.end());
    while (!listed.empty() && listed.back().empty()) listed.pop_back();
  }
  for (const std::string& entry : entries) {
    const auto same = std::find_if(listed.begin(), listed.end(), [&](const std::string& line) {
      return entryKey(line) == entryKey(entry);
    });
    if (same != listed.end()) *same = entry;
    else listed.push_back(entry);
  }
  std::string bytes;
  for (const std::string& line : head) bytes += line + LineEnd;
  for (const std::string& line : listed) bytes += line + LineEnd;
  return bytes;
}

int writeMaplist(const std::vector<fs::path>& maps, const fs::path& out, bool append,
                 PublishStep publishStep) {
  std::vector<std::string> entries;
  for (const fs::path& map : maps) {
    const LoadedMap loaded = loadMapFile(map);
    entries.push_back(maplistEntryLine(map.filename().string(), loaded.document->header));
  }
  std::error_code error;
  const bool exists = append && fs::exists(out, error);
  const std::string existing = exists ? readWholeFile(out) : std::string();
  const std::string bytes = maplistBytes(entries, exists ? &existing : nullptr);
  StagingDirectory staging(out, publishStep);
  writeStagedFile(staging.staged, bytes);
  publish(staging, staging.directory);
  return static_cast<int>(entries.size());
}
