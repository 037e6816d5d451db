#include "converter/progress_line.h"

#include <algorithm>

void showProgress(Converter& converter, std::string_view recordStart) {
  ProgressLine& progress = converter.progress;
  // Cleared first, so a shorter record leaves no characters of the one before.
  progress.record.fill(' ');
  std::copy_n(recordStart.begin(), std::min(recordStart.size(), progress.record.size()),
              progress.record.begin());
  progress.pending = true;
}

void flushProgress(Converter& converter) {
  ProgressLine& progress = converter.progress;
  if (!progress.pending) return;
  progress.pending = false;
  Display& display = converter.platform.display;
  moveTextCursor(display, 1, 1);
  // In its three parts, one after the other: as the whole text, without putting it together.
  printText(display, progress.head, false);
  printText(display, std::string_view(progress.record.data(), progress.record.size()), false);
  printText(display, progress.tail, false);
}
