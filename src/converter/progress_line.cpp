#include "converter/progress_line.h"

void showProgress(Converter& converter, std::string text) {
  converter.pendingProgress = std::move(text);
}

void flushProgress(Converter& converter) {
  if (converter.pendingProgress.empty()) return;
  Display& display = converter.platform.display;
  moveTextCursor(display, 1, 1);
  printText(display, converter.pendingProgress, false);
  converter.pendingProgress.clear();
}
