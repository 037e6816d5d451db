#pragma once
#include "platform/display.h"

// The character in a cell of the 80 x 25 text screen, a blank for an empty cell or one outside.
inline char readScreenChar(const Display& display, int row, int column) {
  if (row < 1 || row > TextScreenRows || column < 1 || column > TextColumns) return ' ';
  const std::uint8_t code = display.textScreen.cells[(row - 1) * TextColumns + (column - 1)];
  return code == 0 ? ' ' : static_cast<char>(code);
}
