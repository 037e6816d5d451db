// Placeholder definitions; replaced by the real ones.
#include "platform/display.h"
#include <type_traits>

void resetDisplay(Display&) {}
Rgb egaPaletteColour(int) { return {}; }
void setPaletteEntry(Display&, int, int) {}
Rgb shownColour(const Display&, int) { return {}; }
int textRowCount(const Display&) { return 0; }
void setPages(Display&, int, int) {}
void clearScreen(Display&) {}
void setTextColour(Display&, int, int) {}
void moveTextCursor(Display&, int, int) {}
void printText(Display&, std::string_view, bool) {}
void tabToColumn(Display&, int) {}
void drawLine(Display&, float, float, float, float, int, LineKind, std::uint16_t) {}
void plotPoint(Display&, float, float, int) {}
void drawCircle(Display&, float, float, float, int) {}
Block saveBlock(const Display&, int, int, int, int) { return {}; }
void putBlock(Display&, int, int, const Block&) {}
int pixelAt(const Display&, int, int) { return 0; }
void useTextScreen(Display&) {}
void useGraphicsScreen(Display&) {}
char readScreenChar(const Display&, int, int) { return 0; }
std::string visibleText(const Display&) { return {}; }
std::string visibleTextRow(const Display&, int) { return {}; }
std::string cp437ToUtf8(std::uint8_t) { return {}; }
