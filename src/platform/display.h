#pragma once
// The 640 x 350 sixteen-colour graphics display with two pages, its 80 x 43 text grid, and the
// plain 80 x 25 text screen.
//
// Units where they meet:
//   page pixels  x 0..639 left to right, y 0..349 top to bottom; one byte per pixel, a colour
//                index 0..15. Index 0 is shown in the current background colour.
//   text cells   row 1..43 (graphics) or 1..25 (text screen), column 1..80, 1-based; a graphics
//                cell is the 8 x 8 pixel square whose top-left corner is ((column-1)*8, (row-1)*8).
//   window       the window presenter stretches the visible page to 4:3 (see sdl_presenter.h).
// Coordinates given as floats are rounded to the nearest pixel (halves away from zero) and
// everything outside the page is clipped, never refused.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 350;
constexpr int TextColumns = 80;
constexpr int GraphicsTextRows = 43;
constexpr int TextScreenRows = 25;
constexpr int PageCount = 2;
constexpr int ColourCount = 16;
constexpr int CellSize = 8;

constexpr std::uint16_t SolidPattern = 0xFFFF;
constexpr std::uint16_t DashedPattern = 0xF0F0;
constexpr std::uint16_t DottedPattern = 0xCCCC;

// Circles: vertical radius = horizontal radius x this (4/3 x 350/640).
constexpr float CircleAspect = 0.7292f;

enum class LineKind { line, box, filledBox };

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// One graphics page: its pixels and the shadow of the text cells printed on it
// (code page 437 bytes, blank where nothing was printed or the cell was cleared).
struct Page {
  std::array<std::uint8_t, ScreenWidth * ScreenHeight> pixels{};
  std::array<std::uint8_t, TextColumns * GraphicsTextRows> cells{};
};

struct TextScreen {
  std::array<std::uint8_t, TextColumns * TextScreenRows> cells{};
  std::array<std::uint8_t, TextColumns * TextScreenRows> colours{};  // foreground per cell
};

struct Block {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row by row
};

// The outline offsets of one circle radius, kept because a map redraw draws thousands of circles
// of a few radii: columnOffsets[dx] is the vertical offset of the outline in column +-dx,
// rowOffsets[dy] the horizontal offset in row +-dy (both halves are mirror images).
// Small circles also keep their distinct pixels as offsets from the centre pixel, drawn directly
// when the whole circle lies on the page.
constexpr int CachedCircleSpan = ScreenWidth;  // larger circles are computed as they are drawn
constexpr int CachedCircleShapes = 4;
constexpr int ListedCircleSpan = 32;
constexpr int ListedCirclePixels = 4 * (2 * ListedCircleSpan + 1);
struct CircleShape {
  double radius = -1;  // the horizontal radius these offsets are for; -1: none yet
  int spanX = 0, spanY = 0;
  std::array<std::int16_t, CachedCircleSpan + 1> columnOffsets{};
  std::array<std::int16_t, CachedCircleSpan + 1> rowOffsets{};
  int extentX = 0, extentY = 0;  // how far the outline reaches from the centre
  int pixelCount = 0;            // listed pixels; 0 for circles too large to list
  std::array<std::int32_t, ListedCirclePixels> pixelOffsets{};  // y x ScreenWidth + x
};

// A drawing held back while `holdDrawing` is set. Lines are held as their ends: `lineTo` draws
// from the end of the stroke before it (a `moveTo`, a point or a line) to (x, y), so that a line
// drawn on from the last one takes one stroke. A glyph is a printed cell drawn after held strokes
// (x the row, y the column, pattern the code).
enum class HeldKind : std::uint8_t { moveTo, lineTo, point, glyph };
// Its members are set when it is held, and not before: a table of strokes costs nothing to make.
struct HeldStroke {
  float x, y;
  std::uint16_t pattern;
  std::uint8_t colour;
  // The page x 4 + the kind, in one byte, so that a stroke takes 12 bytes: a hold may take a
  // million.
  std::uint8_t pageAndKind;
};
static_assert(sizeof(HeldStroke) == 12);
// Held drawings beyond this many are drawn at once, so that the hold stays small.
constexpr std::size_t MaxHeldStrokes = 1 << 20;

struct Display {
  std::array<Page, PageCount> pages{};
  TextScreen textScreen{};
  bool textScreenShown = false;     // useTextScreen() / useGraphicsScreen()
  int activePage = 0;               // drawing page
  int visiblePage = 0;              // shown page
  int foreground = 15;              // colour index of following text
  int background = 0;               // palette colour in which index 0 is shown
  std::array<Rgb, ColourCount> palette{};  // what each index looks like (index 0 see background)
  int cursorRow = 1;                // text cursor, 1-based
  int cursorColumn = 1;             // 81 after a character in column 80: the next one wraps
  std::uint64_t changes = 0;        // grows on every change of what is shown; presenters compare
  std::array<CircleShape, CachedCircleShapes> circleShapes{};  // recently drawn radii
  int nextCircleShape = 0;          // the entry the next new radius replaces
  // Lines and points are held back and drawn in order only when a page's pixels are read (a
  // picture, a screenshot, a window's redraw) or drawn in other ways; clearing a page drops what
  // is held for it. Whoever draws many lines nobody may look at sets this.
  bool holdDrawing = false;
  std::vector<HeldStroke> held;
  unsigned heldPages = 0;  // bit p: something is held for page p
};

// Draws the held drawings (see holdDrawing) onto their pages. Every operation that reads or
// moves pixels does so first, so the pixels read are those of drawing at once.
void settleDrawing(Display& display);

// A display in its start state: page 0 active and shown, the standard PC palette, white on black.
void resetDisplay(Display& display);
// The colour the standard 64-colour palette gives for `paletteValue` (0..63).
Rgb egaPaletteColour(int paletteValue);
// Maps colour index `index` to the 64-colour palette value (index 6 -> value 6 gives the olive).
void setPaletteEntry(Display& display, int index, int paletteValue);
// The colour a pixel of colour index `index` is shown in right now (background for 0).
Rgb shownColour(const Display& display, int index);

int textRowCount(const Display& display);  // 43 on the graphics screen, 25 on the text screen

void setPages(Display& display, int active, int visible);
void clearScreen(Display& display);
void setTextColour(Display& display, int foreground, int background);
void moveTextCursor(Display& display, int row, int column);
// Prints code page 437 bytes at the text cursor; a "\n" inside the text or endLine moves to
// column 1 of the next row, scrolling the text area up one row on the last row. Text that runs
// past column 80 continues on the next row.
void printText(Display& display, std::string_view text, bool endLine);
// Moves the text cursor right to `column` on its row, or to that column of the next row when the
// cursor is already past it.
void tabToColumn(Display& display, int column);

void drawLine(Display& display, float x1, float y1, float x2, float y2, int colour,
              LineKind kind = LineKind::line, std::uint16_t pattern = SolidPattern);
// The segments joining points k and k + 1 of `xy` (x and y of `count` points, one after the
// other) for k = 0 .. count - 2, each exactly as drawLine draws it: the pattern starts afresh
// at every segment's first end. Held like drawLine's lines while holdDrawing is set.
void drawPolyline(Display& display, const float* xy, int count, int colour,
                  std::uint16_t pattern = SolidPattern);
void plotPoint(Display& display, float x, float y, int colour);
void drawCircle(Display& display, float x, float y, float radius, int colour);
Block saveBlock(const Display& display, int x1, int y1, int x2, int y2);
void putBlock(Display& display, int x, int y, const Block& block);  // XOR onto the active page

// Pixel read-back of the active page (0 outside the page), for tests and sprites.
int pixelAt(const Display& display, int x, int y);

void useTextScreen(Display& display);
void useGraphicsScreen(Display& display);
// The code in a cell where printed text goes (the text screen when shown, else the active
// page); 0 for a cell never printed on.
std::uint8_t printedCell(const Display& display, int row, int column);

// The text cells of what is shown now (visible graphics page, or the text screen), one line per
// row, trailing blanks removed, code page 437 turned into UTF-8.
std::string visibleText(const Display& display);
// One text row of what is shown now as UTF-8, trailing blanks removed (row is 1-based).
std::string visibleTextRow(const Display& display, int row);

// The colour indexes of what is shown now, 640 x 350: the visible page, or the 80 x 25 text
// screen drawn with the font in cells of 8 x 14 pixels (glyph rows repeated to fill the 14).
using ShownIndexes = std::array<std::uint8_t, ScreenWidth * ScreenHeight>;
constexpr int TextScreenCellHeight = ScreenHeight / TextScreenRows;  // 14
void composeShownIndexes(const Display& display, ShownIndexes& indexes);
