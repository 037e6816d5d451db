#include "converter/dlg_listing.h"

#include "converter/record_io.h"


void listDlgFiles(Converter& converter) {
  Platform& platform = converter.platform;
  const std::string pattern = converter.run.dlgPath + "\\*.*";
  useTextScreen(platform.display);
  clearScreen(platform.display);
  std::vector<DirectoryEntry> entries;
  converter.run.dlgFiles.clear();
  noteActiveFile(converter, converter.run.dlgPath, false);
  if (!matchDirectory(platform, pattern, entries)) return;
  // An empty directory is no failure here: the map then finds no data.
  if (entries.empty())
    printText(platform.display, converter.run.dlgPath, true);
  else
    listDirectory(platform, pattern);
  for (const DirectoryEntry& entry : entries) {
    if (entry.isDirectory) continue;
    if (converter.run.dlgFiles.size() >= static_cast<std::size_t>(MaxDlgFiles)) break;
    converter.run.dlgFiles.push_back(entry.name);
  }
}
