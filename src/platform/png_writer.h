#pragma once
#include <string>
#include "platform/display.h"

// Writes the visible page (or the text screen, drawn with the font) as a 640 x 350 PNG in the
// colours it is shown in. Returns false when the file cannot be written.
bool writeVisiblePagePng(const Display& display, const std::string& path);
// Writes the blank start page to `path` (nothing when it is empty), for a --screenshot asked for
// by a program that ends before it runs; a failure is said on stderr under `programName`.
void writeStartPageScreenshot(const std::string& programName, const std::string& path);
