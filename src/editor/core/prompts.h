#pragma once
// The questions and short messages on rows 41 (typed answers) and 43 (one-key questions, status).
#include <string>
#include <string_view>

#include "editor/core/editor.h"

void showStatusLine(Editor& editor, int row, std::string_view text, int frameColour);
std::string askKey(Editor& editor, std::string_view text);
std::string askLine(Editor& editor, std::string_view prompt);
void askDegrees(Editor& editor, std::string_view prompt, float& value);
void beep(Editor& editor, int kind);
