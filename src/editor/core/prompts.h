#pragma once
// The questions and short messages on rows 41 (typed answers) and 43 (one-key questions, status).
#include <string>
#include <string_view>

#include "editor/core/editor.h"

// The two message rows under the map: typed answers (askLine) and warnings on the answer row,
// one-key questions (askKey), progress and status messages on the question row.
constexpr int AnswerRow = 41;
constexpr int QuestionRow = 43;

// The tone signals of beep (a warning is an attention beep too); any other kind sounds nothing.
constexpr int AttentionBeep = 1;      // a question, a limit reached, a calibration prompt
constexpr int PointReceivedBeep = 2;  // a digitizer point came in
constexpr int TaskDoneBeep = 3;       // a long task has finished

void showStatusLine(Editor& editor, int row, std::string_view text, int frameColour);
std::string askKey(Editor& editor, std::string_view text);
std::string askLine(Editor& editor, std::string_view prompt);
// askLine for a question the user may give up: Esc ends the entry and gives false (the answer
// is then empty); Enter gives true with the answer upper-cased.
bool askLineOrEscape(Editor& editor, std::string_view prompt, std::string& answer);
void askDegrees(Editor& editor, std::string_view prompt, float& value);
void beep(Editor& editor, int kind);
// A message at the text cursor, ended by a line end, except on the last row, where the line end
// would scroll the whole page (the map under the status rows) up by a row.
void printMessageLine(Editor& editor, std::string_view text);
// A one-character key with a..z turned upper case; extended keys are left as they are.
void upperCaseKey(std::string& key);
