#pragma once
// Line entry for prompts and the comma-separated value entry of the one-line questions.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Platform;

constexpr std::size_t MaxLineEntryLength = 255;  // characters one line entry takes

// Line entry at the text cursor: echoes, Backspace deletes, Enter ends (not returned). The
// window shows a blinking cursor at the entry position meanwhile.
std::string enterLine(Platform& platform);
// The same, and Esc gives the entry up: false (with `line` as typed so far) after Esc.
bool enterLineOrEscape(Platform& platform, std::string& line);

enum class ValueKind { number, text };
struct EnteredValue {
  double number = 0;
  std::string text;
};
// Prints `prompt` and "? ", reads a line and splits it at commas into one value per kind; asks
// again after "Redo from start" when the count or a number is wrong.
std::vector<EnteredValue> enterValues(Platform& platform, std::string_view prompt,
                                      const std::vector<ValueKind>& kinds);
