#include "converter/dlg_listing.h"

#include <sys/stat.h>

#include "converter/record_io.h"

namespace {

// Only ordinary files hold data: a directory, a device or a link that leads nowhere is no DLG
// file and is passed over (links to ordinary files are taken).
bool isOrdinaryFile(const Converter& converter, const std::string& name) {
  const ResolvedName resolved =
      resolveDosName(converter.platform.files, converter.run.dlgPath + "\\" + name, false);
  struct stat status {};
  return resolved.error == 0 && stat(resolved.hostPath.c_str(), &status) == 0 &&
         S_ISREG(status.st_mode);
}

}  // namespace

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
    if (entry.isDirectory || !isOrdinaryFile(converter, entry.name)) continue;
    if (converter.run.dlgFiles.size() >= static_cast<std::size_t>(MaxDlgFiles)) break;
    converter.run.dlgFiles.push_back(entry.name);
  }
}
