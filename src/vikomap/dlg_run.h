#pragma once
// vikomap dlg: the converter's own DLG pipeline from options instead of questions.
#include <ostream>
#include <string>

#include "vikomap/whole_files.h"

struct DlgOptions {
  std::string dlgDirectory;
  std::string centre;      // as for import; degrees:minutes give VORLANE's own floats
  std::string radius;      // nautical miles, "+" or "-" in front for more or less detail
  int mapCount = 1;
  bool unblocked = false;  // 80-byte records without line ends
  std::string out;         // result name, with a directory in front where the maps go
};

// Runs the conversion in a private directory beside the result and moves the ".map" and ".dat"
// files into place when every map is made; says which files it wrote on `out`.
void runDlg(const DlgOptions& options, std::ostream& out, PublishStep publishStep);
