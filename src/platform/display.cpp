#include "platform/display.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/code_page.h"
#include "platform/font.h"

namespace {

constexpr std::uint8_t BlankCell = ' ';
constexpr int GraphicsTextAreaHeight = GraphicsTextRows * CellSize;  // 344: rows 344..349 lie below

// Colour index -> 64-colour palette value at start: the standard EGA mapping (brown is value 20).
constexpr std::array<int, ColourCount> StandardPaletteValues = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                56, 57, 58, 59, 60, 61, 62, 63};

// Segments reaching beyond this many pixels are first clipped in floating point to a box a little
// larger than the page, so that the exact integer stepping below never overflows or runs long.
constexpr double CoordinateLimit = 1 << 24;
constexpr double PreClipMargin = 64;

// Lines at most 1 / FlatRunSlope as steep as flat are written in runs along their rows.
constexpr long long FlatRunSlope = 8;

// Page pixels go to a visible change only when drawn on the shown graphics page.
void pageChanged(Display& display) {
  if (!display.textScreenShown && display.activePage == display.visiblePage) ++display.changes;
}

std::uint8_t colourIndex(int colour) {
  return static_cast<std::uint8_t>(colour & (ColourCount - 1));
}

// Rounds a page coordinate to the nearest pixel, halves away from zero.
double roundedCoordinate(float value) { return std::round(static_cast<double>(value)); }

// Liang-Barsky clipping of the segment to [left, right] x [top, bottom]; false when nothing is
// left.
bool clipSegment(double& x1, double& y1, double& x2, double& y2, double left, double top,
                 double right, double bottom) {
  const double dx = x2 - x1, dy = y2 - y1;
  double enter = 0, leave = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int edge = 0; edge < 4; ++edge) {
    if (p[edge] == 0) {
      if (q[edge] < 0) return false;
      continue;
    }
    const double t = q[edge] / p[edge];
    if (p[edge] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    if (enter > leave) return false;
  }
  const double startX = x1 + enter * dx, startY = y1 + enter * dy;
  x2 = x1 + leave * dx;
  y2 = y1 + leave * dy;
  x1 = startX;
  y1 = startY;
  return true;
}

// Ceiling of a / b for a >= 0, b > 0.
long long ceilingDivide(long long a, long long b) { return (a + b - 1) / b; }

// Narrows [first, last] to the i for which start + sign * i lies in [0, size - 1]: the steps whose
// major coordinate, or the offsets whose minor coordinate, is on the page.
void keepOnPage(long long start, int sign, int size, long long& first, long long& last) {
  if (sign > 0) {
    first = std::max(first, -start);
    last = std::min(last, size - 1 - start);
  } else {
    first = std::max(first, start - (size - 1));
    last = std::min(last, start);
  }
}

// The pixels of one line, step by step along its major axis: `remainder` accumulates twice the
// minor extent per step and moves one pixel along the minor axis each time it passes twice the
// major extent. Bit 15 - (step mod 16) of the pattern decides each pixel, starting at `phase`.
struct LineWalk {
  std::uint8_t* pixel;
  std::ptrdiff_t majorStep, minorStep;
  long long steps;  // pixels to visit, at least 1
  long long remainder, twoMajor, twoMinor;
  unsigned phase;
};

// A solid line at most an eighth as steep as flat: its pixels come in runs of about eight or
// more along a row, each written at once (for steeper lines the runs are too short to pay for
// the division that finds each one). A run ends at the step where the remainder passes twice the
// major extent: the smallest k >= 1 with remainder + k x twoMinor >= twoMajor.
void walkFlatRuns(const LineWalk& walk, std::uint8_t colour) {
  std::uint8_t* pixel = walk.pixel;
  long long remainder = walk.remainder;
  for (long long steps = walk.steps;;) {
    long long run = walk.twoMinor == 0
                        ? steps
                        : (walk.twoMajor - remainder + walk.twoMinor - 1) / walk.twoMinor;
    if (run > steps) run = steps;
    std::uint8_t* first = walk.majorStep > 0 ? pixel : pixel - (run - 1);
    std::memset(first, colour, static_cast<std::size_t>(run));
    steps -= run;
    if (steps == 0) return;
    pixel += walk.majorStep * run + walk.minorStep;
    remainder += run * walk.twoMinor - walk.twoMajor;
  }
}

// The minor offset after k steps is floor((remainder + k x twoMinor) / twoMajor). In 32.32 fixed
// point, with the start and the slope rounded up, it comes out exactly as long as the rounding
// error, below (k + 1) / 2^32, stays under the least distance 1 / twoMajor between such a
// fraction and the next whole number: true for every line of page size. Each pixel then
// depends only on one addition of the step before, not on a compare-and-subtract chain.
constexpr int FixedPointBits = 32;
constexpr std::uint64_t FixedPointHalf = std::uint64_t{1} << (FixedPointBits - 1);

bool fixedPointExact(const LineWalk& walk) {
  return (walk.steps + 1) * walk.twoMajor < (1LL << FixedPointBits);
}

template <bool Patterned>
void walkFixedSteps(std::uint8_t* pixel, std::ptrdiff_t majorStep, std::ptrdiff_t minorStep,
                    long long steps, std::uint64_t position, std::uint64_t slope,
                    std::uint8_t colour, unsigned bits) {
  for (long long step = 0; step < steps; ++step) {
    if (!Patterned || (bits & 0x8000u)) {
      pixel[static_cast<std::ptrdiff_t>(position >> FixedPointBits) * minorStep] = colour;
    }
    if (Patterned) bits = ((bits << 1) | (bits >> 15)) & 0xFFFFu;
    position += slope;
    pixel += majorStep;
  }
}

void walkFixedPoint(const LineWalk& walk, std::uint8_t colour, std::uint16_t pattern,
                    unsigned bits, std::uint64_t position, std::uint64_t slope) {
  if (pattern == SolidPattern) {
    walkFixedSteps<false>(walk.pixel, walk.majorStep, walk.minorStep, walk.steps, position, slope,
                          colour, bits);
  } else {
    walkFixedSteps<true>(walk.pixel, walk.majorStep, walk.minorStep, walk.steps, position, slope,
                         colour, bits);
  }
}

bool flatSolid(const LineWalk& walk, std::uint16_t pattern) {
  return pattern == SolidPattern && (walk.majorStep == 1 || walk.majorStep == -1) &&
         FlatRunSlope * walk.twoMinor <= walk.twoMajor;
}

void walkLine(const LineWalk& walk, std::uint8_t colour, std::uint16_t pattern) {
  if (flatSolid(walk, pattern)) {
    walkFlatRuns(walk, colour);
    return;
  }
  const unsigned phase = walk.phase & 15;
  unsigned bits = static_cast<std::uint16_t>((pattern << phase) | (pattern >> ((16 - phase) & 15)));
  if (fixedPointExact(walk)) {
    const auto twoMajor = static_cast<std::uint64_t>(walk.twoMajor);
    const auto up = [twoMajor](long long value) {
      return ((static_cast<std::uint64_t>(value) << FixedPointBits) + twoMajor - 1) / twoMajor;
    };
    walkFixedPoint(walk, colour, pattern, bits, up(walk.remainder), up(walk.twoMinor));
    return;
  }
  // Longer walks step the remainder itself. The steps are branch-free: whether the minor
  // coordinate moves is as good as random from pixel to pixel, so a mask costs less than a
  // mispredicted jump.
  std::uint8_t* pixel = walk.pixel;
  long long remainder = walk.remainder;
  for (long long steps = walk.steps;;) {
    if (bits & 0x8000u) *pixel = colour;
    if (--steps == 0) break;
    bits = ((bits << 1) | (bits >> 15)) & 0xFFFFu;
    remainder += walk.twoMinor;
    const std::ptrdiff_t moves = -static_cast<std::ptrdiff_t>(remainder >= walk.twoMajor);
    pixel += walk.majorStep + (walk.minorStep & moves);
    remainder -= walk.twoMajor & moves;
  }
}

// 2^32 / major rounded up, for the major extents of lines on the page. A whole line starts at
// the offset fraction 1/2 exactly (its remainder is its major extent), and minor x this slope
// errs by less than minor / 2^32 a step: over at most 640 steps always below 1 / (2 major), so
// the offsets come out exact as above.
constexpr std::array<std::uint64_t, ScreenWidth> slopeReciprocals() {
  std::array<std::uint64_t, ScreenWidth> reciprocals{};
  for (std::uint64_t major = 1; major < ScreenWidth; ++major) {
    reciprocals[major] = ((std::uint64_t{1} << FixedPointBits) + major - 1) / major;
  }
  return reciprocals;
}
constexpr std::array<std::uint64_t, ScreenWidth> SlopeReciprocals = slopeReciprocals();

// A line with both ends on the page: nothing to clip, so ints and no divisions. The directions
// and which axis is the major one are taken without branches: they are as good as random from
// line to line. Inlined where it is used: a call for each segment of a map costs more than its
// setup.
[[gnu::always_inline]] inline void drawInsideSegment(Page& page, int x1, int y1, int x2, int y2,
                                                     std::uint8_t colour, std::uint16_t pattern) {
  const int dx = x2 - x1, dy = y2 - y1;
  const int signX = dx >> 31, signY = dy >> 31;  // -1 for a negative extent, else 0
  const int width = (dx ^ signX) - signX, height = (dy ^ signY) - signY;
  const std::ptrdiff_t stepX = signX | 1, stepY = (signY | 1) * ScreenWidth;
  const std::ptrdiff_t xMajor = -static_cast<std::ptrdiff_t>(width >= height);
  const std::ptrdiff_t majorStep = (stepX & xMajor) | (stepY & ~xMajor);
  const std::ptrdiff_t minorStep = (stepY & xMajor) | (stepX & ~xMajor);
  const int major = std::max(width, height), minor = std::min(width, height);
  std::uint8_t* pixel = page.pixels.data() + y1 * ScreenWidth + x1;
  const std::uint64_t slope = static_cast<std::uint64_t>(minor) * SlopeReciprocals[major];
  if (pattern == SolidPattern) {
    walkFixedSteps<false>(pixel, majorStep, minorStep, major + 1, FixedPointHalf, slope, colour,
                          pattern);
  } else {
    walkFixedSteps<true>(pixel, majorStep, minorStep, major + 1, FixedPointHalf, slope, colour,
                         pattern);
  }
}

// One straight segment between integer pixels anywhere: the Bresenham pixels of the whole
// segment (offset(i) = floor((2 i minor + major) / (2 major)) along the minor axis, so ties round
// away from the start) restricted to the page. The steps off the page are skipped analytically,
// not walked, and the pattern keeps its phase from the segment's first end.
void drawSegment(Page& page, long long x1, long long y1, long long x2, long long y2,
                 std::uint8_t colour, std::uint16_t pattern) {
  const bool inside = x1 >= 0 && x1 < ScreenWidth && x2 >= 0 && x2 < ScreenWidth && y1 >= 0 &&
                      y1 < ScreenHeight && y2 >= 0 && y2 < ScreenHeight;
  if (inside) {
    drawInsideSegment(page, static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                      static_cast<int>(y2), colour, pattern);
    return;
  }
  const long long dx = x2 - x1, dy = y2 - y1;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool xMajor = adx >= ady;
  const long long major = xMajor ? adx : ady, minor = xMajor ? ady : adx;
  const long long majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
  const int majorSign = xMajor ? sx : sy, minorSign = xMajor ? sy : sx;

  long long first = 0, last = major;
  keepOnPage(majorStart, majorSign, xMajor ? ScreenWidth : ScreenHeight, first, last);
  if (first > last) return;
  // The minor offsets allowed, then the steps that produce them (offset(i) grows with i).
  long long low = 0, high = minor;
  keepOnPage(minorStart, minorSign, xMajor ? ScreenHeight : ScreenWidth, low, high);
  if (low > high) return;
  if (minor > 0) {
    const long long twoMajor = 2 * major, twoMinor = 2 * minor;
    if (low > 0) first = std::max(first, ceilingDivide(twoMajor * low - major, twoMinor));
    if (high < minor) {
      last = std::min(last, ceilingDivide(twoMajor * (high + 1) - major, twoMinor) - 1);
    }
  }
  if (first > last) return;

  const long long unit = std::max(major, 1LL);
  const long long numerator = 2 * first * minor + unit;
  const long long offset = numerator / (2 * unit);
  const long long x = xMajor ? x1 + sx * first : x1 + sx * offset;
  const long long y = xMajor ? y1 + sy * offset : y1 + sy * first;
  const std::ptrdiff_t stepX = sx, stepY = sy * ScreenWidth;
  walkLine({page.pixels.data() + y * ScreenWidth + x, xMajor ? stepX : stepY,
            xMajor ? stepY : stepX, last - first + 1, numerator % (2 * unit), 2 * unit, 2 * minor,
            static_cast<unsigned>(first & 15)},
           colour, pattern);
}

// Nearest whole number, halves away from zero, for |value| < CoordinateLimit (exact in float),
// without a library call: this runs four times for every line of a map.
long long nearestPixel(float value) {
  const auto whole = static_cast<long long>(value);
  const float fraction = value - static_cast<float>(whole);
  return whole + (fraction >= 0.5f) - (fraction <= -0.5f);
}

bool near(float value) { return value > -CoordinateLimit && value < CoordinateLimit; }

// A segment between rounded page coordinates, pre-clipped when far out (the pattern then starts
// at the clipped end), then stepped.
void drawLineSegment(Page& page, double x1, double y1, double x2, double y2, std::uint8_t colour,
                     std::uint16_t pattern) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  // Infinite ends become merely far ones, so that the clipping arithmetic stays finite.
  constexpr double Farthest = 1e18;
  x1 = std::clamp(x1, -Farthest, Farthest), y1 = std::clamp(y1, -Farthest, Farthest);
  x2 = std::clamp(x2, -Farthest, Farthest), y2 = std::clamp(y2, -Farthest, Farthest);
  const auto far = [](double value) { return std::fabs(value) > CoordinateLimit; };
  if (far(x1) || far(y1) || far(x2) || far(y2)) {
    if (!clipSegment(x1, y1, x2, y2, -PreClipMargin, -PreClipMargin,
                     ScreenWidth - 1 + PreClipMargin, ScreenHeight - 1 + PreClipMargin)) {
      return;
    }
    x1 = std::round(x1);
    y1 = std::round(y1);
    x2 = std::round(x2);
    y2 = std::round(y2);
  }
  drawSegment(page, static_cast<long long>(x1), static_cast<long long>(y1),
              static_cast<long long>(x2), static_cast<long long>(y2), colour, pattern);
}

void fillBox(Page& page, double x1, double y1, double x2, double y2, std::uint8_t colour) {
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const double left = std::max(std::min(x1, x2), 0.0);
  const double right = std::min(std::max(x1, x2), double{ScreenWidth - 1});
  const double top = std::max(std::min(y1, y2), 0.0);
  const double bottom = std::min(std::max(y1, y2), double{ScreenHeight - 1});
  if (left > right || top > bottom) return;
  const int width = static_cast<int>(right - left) + 1;
  for (int y = static_cast<int>(top); y <= static_cast<int>(bottom); ++y) {
    std::memset(page.pixels.data() + y * ScreenWidth + static_cast<int>(left), colour,
                static_cast<std::size_t>(width));
  }
}

void setPixelClipped(Page& page, double x, double y, std::uint8_t colour) {
  if (x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) {
    page.pixels[static_cast<int>(y) * ScreenWidth + static_cast<int>(x)] = colour;
  }
}

// Where printed text goes: the text screen when it is shown, else the active graphics page.
// Written through a Display, read through a const one.
template <typename AnyDisplay>
auto* textCells(AnyDisplay& display) {
  return display.textScreenShown ? display.textScreen.cells.data()
                                 : display.pages[display.activePage].cells.data();
}

// Every possible glyph row (8 bits, the top bit the leftmost pixel) as the 8 bytes it puts on
// the page, 0xFF for a set pixel and 0 for a clear one, so that a row of a cell is one store.
constexpr std::array<std::uint64_t, 256> glyphRowMasks() {
  std::array<std::uint64_t, 256> masks{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int pixel = 0; pixel < CellSize; ++pixel) {
      if (!(bits & (0x80 >> pixel))) continue;
      const int byte = std::endian::native == std::endian::little ? pixel : CellSize - 1 - pixel;
      masks[bits] |= std::uint64_t{0xFF} << (8 * byte);
    }
  }
  return masks;
}
constexpr std::array<std::uint64_t, 256> GlyphRowMasks = glyphRowMasks();

// Writes the 8 pixels of one glyph row: `colour` where a bit is set, 0 where it is clear.
void putGlyphRow(std::uint8_t* pixels, std::uint8_t bits, std::uint8_t colour) {
  const std::uint64_t row = GlyphRowMasks[bits] & (colour * std::uint64_t{0x0101010101010101});
  std::memcpy(pixels, &row, sizeof row);
}

void drawGlyph(Page& page, int row, int column, std::uint8_t code, std::uint8_t colour) {
  const auto& glyph = glyphFor(code);
  std::uint8_t* line =
      page.pixels.data() + (row - 1) * CellSize * ScreenWidth + (column - 1) * CellSize;
  for (int glyphRow = 0; glyphRow < CellSize; ++glyphRow, line += ScreenWidth) {
    putGlyphRow(line, glyph[glyphRow], colour);
  }
}

HeldStroke heldStroke(float x, float y, std::uint16_t pattern, int page, std::uint8_t colour,
                      HeldKind kind) {
  return {x, y, pattern, colour, static_cast<std::uint8_t>(page << 2 | static_cast<int>(kind))};
}
int strokePage(const HeldStroke& stroke) { return stroke.pageAndKind >> 2; }
HeldKind strokeKind(const HeldStroke& stroke) { return HeldKind(stroke.pageAndKind & 3); }

[[gnu::always_inline]] inline void pushStroke(Display& display, float x, float y,
                                             std::uint16_t pattern, std::uint8_t colour,
                                             HeldKind kind) {
  // Room for the most ever held, taken once: no copying as the hold grows (room not reached
  // costs no memory).
  if (display.held.capacity() == 0) display.held.reserve(MaxHeldStrokes);
  display.held.push_back(heldStroke(x, y, pattern, display.activePage, colour, kind));
  display.heldPages |= 1u << display.activePage;
}

void holdStroke(Display& display, float x, float y, std::uint16_t pattern, std::uint8_t colour,
                HeldKind kind) {
  if (display.held.size() >= MaxHeldStrokes) settleDrawing(display);
  pushStroke(display, x, y, pattern, colour, kind);
  pageChanged(display);
}

// Holds a line: on from the end of the stroke held last when it starts there, else with its start.
// Inline: the converter holds one for nearly every point it takes.
[[gnu::always_inline]] inline void holdLineStroke(Display& display, float x1, float y1, float x2,
                                                  float y2, std::uint16_t pattern,
                                                  std::uint8_t colour) {
  if (display.held.size() + 2 > MaxHeldStrokes) settleDrawing(display);
  const std::vector<HeldStroke>& held = display.held;
  const auto same = [](float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
  };
  const bool onFromLast = !held.empty() && strokeKind(held.back()) != HeldKind::glyph &&
                          strokePage(held.back()) == display.activePage && same(held.back().x, x1) &&
                          same(held.back().y, y1);
  if (!onFromLast) pushStroke(display, x1, y1, pattern, colour, HeldKind::moveTo);
  pushStroke(display, x2, y2, pattern, colour, HeldKind::lineTo);
  pageChanged(display);
}

// Holds the segments of a polyline as holdLineStroke holds each in turn: after the first, every
// segment starts where the one before it ended, so each takes one stroke.
void holdPolyline(Display& display, const float* xy, int count, std::uint16_t pattern,
                  std::uint8_t colour) {
  holdLineStroke(display, xy[0], xy[1], xy[2], xy[3], pattern, colour);
  std::vector<HeldStroke>& held = display.held;
  for (int point = 2; point < count;) {
    if (held.size() >= MaxHeldStrokes) {
      settleDrawing(display);
      pushStroke(display, xy[2 * point - 2], xy[2 * point - 1], pattern, colour, HeldKind::moveTo);
    }
    // Made in a small table first and added to the hold in one copy: stored one by one into the
    // hold, each stroke's bytes could be those of the vector's end, reloaded after each.
    constexpr int Chunk = 256;
    std::array<HeldStroke, Chunk> strokes;
    const int run = static_cast<int>(std::min<std::size_t>(
        {static_cast<std::size_t>(count - point), MaxHeldStrokes - held.size(), Chunk}));
    HeldStroke stroke = heldStroke(0, 0, pattern, display.activePage, colour, HeldKind::lineTo);
    for (int k = 0; k < run; ++k, ++point) {
      stroke.x = xy[2 * point];
      stroke.y = xy[2 * point + 1];
      strokes[static_cast<std::size_t>(k)] = stroke;
    }
    held.insert(held.end(), strokes.begin(), strokes.begin() + run);
  }
}

// Scrolls the whole text area up one row; the last row becomes blank.
void scrollTextArea(Display& display) {
  if (display.textScreenShown) {
    TextScreen& screen = display.textScreen;
    std::memmove(screen.cells.data(), screen.cells.data() + TextColumns,
                 TextColumns * (TextScreenRows - 1));
    std::memmove(screen.colours.data(), screen.colours.data() + TextColumns,
                 TextColumns * (TextScreenRows - 1));
    std::memset(screen.cells.data() + TextColumns * (TextScreenRows - 1), BlankCell, TextColumns);
    std::memset(screen.colours.data() + TextColumns * (TextScreenRows - 1), 0, TextColumns);
    ++display.changes;
    return;
  }
  settleDrawing(display);
  Page& page = display.pages[display.activePage];
  // One text row's band at a time, each into the band above it: the two never overlap, so a
  // plain copy serves (a whole-area memmove is a byte loop under the sanitizers).
  constexpr std::size_t Band = CellSize * ScreenWidth;
  constexpr std::size_t Area = GraphicsTextAreaHeight * ScreenWidth;
  for (std::size_t to = 0; to + Band < Area; to += Band)
    std::memcpy(page.pixels.data() + to, page.pixels.data() + to + Band, Band);
  std::memset(page.pixels.data() + (GraphicsTextAreaHeight - CellSize) * ScreenWidth, 0,
              CellSize * ScreenWidth);
  std::memmove(page.cells.data(), page.cells.data() + TextColumns,
               TextColumns * (GraphicsTextRows - 1));
  std::memset(page.cells.data() + TextColumns * (GraphicsTextRows - 1), BlankCell, TextColumns);
  pageChanged(display);
}

void newLine(Display& display) {
  display.cursorColumn = 1;
  if (display.cursorRow >= textRowCount(display)) {
    display.cursorRow = textRowCount(display);
    scrollTextArea(display);
  } else {
    ++display.cursorRow;
  }
}

void putCell(Display& display, std::uint8_t code) {
  if (display.cursorColumn > TextColumns) newLine(display);
  display.cursorRow = std::clamp(display.cursorRow, 1, textRowCount(display));
  const int row = display.cursorRow, column = display.cursorColumn;
  const int cell = (row - 1) * TextColumns + (column - 1);
  textCells(display)[cell] = code;
  if (display.textScreenShown) {
    display.textScreen.colours[cell] = colourIndex(display.foreground);
    ++display.changes;
  } else if (!display.held.empty()) {
    // After held drawings, the glyph waits its turn.
    holdStroke(display, static_cast<float>(row), static_cast<float>(column), code,
               colourIndex(display.foreground), HeldKind::glyph);
  } else {
    drawGlyph(display.pages[display.activePage], row, column, code,
              colourIndex(display.foreground));
    pageChanged(display);
  }
  ++display.cursorColumn;
}

// One line of drawLine. Most lines of a map have both ends on the page: there a non-negative
// coordinate rounds as its truncation plus a half (exact in double), and nothing needs clipping.
[[gnu::always_inline]] inline void drawOneLine(Page& page, float x1, float y1, float x2,
                                               float y2, std::uint8_t index,
                                               std::uint16_t pattern) {
  const auto onPage = [](float value, int size) { return value >= 0 && value < size - 0.5f; };
  if (onPage(x1, ScreenWidth) && onPage(x2, ScreenWidth) && onPage(y1, ScreenHeight) &&
      onPage(y2, ScreenHeight)) {
    const auto pixel = [](float value) { return static_cast<int>(double{value} + 0.5); };
    drawInsideSegment(page, pixel(x1), pixel(y1), pixel(x2), pixel(y2), index, pattern);
  } else if (near(x1) && near(y1) && near(x2) && near(y2)) {
    drawSegment(page, nearestPixel(x1), nearestPixel(y1), nearestPixel(x2), nearestPixel(y2), index,
                pattern);
  } else {
    drawLineSegment(page, roundedCoordinate(x1), roundedCoordinate(y1), roundedCoordinate(x2),
                    roundedCoordinate(y2), index, pattern);
  }
}

// Pixel readers see the display through a const reference; what they read must be drawn first.
// The held drawings are the display's own state, drawn as they would have been at once.
void settleForReading(const Display& display) {
  if (!display.held.empty()) settleDrawing(const_cast<Display&>(display));
}

}  // namespace

void settleDrawing(Display& display) {
  if (display.held.empty()) return;
  float lastX = 0, lastY = 0;
  for (const HeldStroke& stroke : display.held) {
    Page& page = display.pages[strokePage(stroke)];
    switch (strokeKind(stroke)) {
      case HeldKind::moveTo:
        break;
      case HeldKind::lineTo:
        drawOneLine(page, lastX, lastY, stroke.x, stroke.y, stroke.colour, stroke.pattern);
        break;
      case HeldKind::point:
        setPixelClipped(page, roundedCoordinate(stroke.x), roundedCoordinate(stroke.y),
                        stroke.colour);
        break;
      case HeldKind::glyph:
        drawGlyph(page, static_cast<int>(stroke.x), static_cast<int>(stroke.y),
                  static_cast<std::uint8_t>(stroke.pattern), stroke.colour);
        break;
    }
    lastX = stroke.x;
    lastY = stroke.y;
  }
  display.held.clear();
  display.heldPages = 0;
}

void resetDisplay(Display& display) {
  display.held.clear();
  display.heldPages = 0;
  for (Page& page : display.pages) {
    page.pixels.fill(0);
    page.cells.fill(BlankCell);
  }
  display.textScreen.cells.fill(BlankCell);
  display.textScreen.colours.fill(0);
  display.textScreenShown = false;
  display.activePage = 0;
  display.visiblePage = 0;
  display.foreground = 15;
  display.background = 0;
  for (int index = 0; index < ColourCount; ++index) {
    display.palette[index] = egaPaletteColour(StandardPaletteValues[index]);
  }
  display.cursorRow = 1;
  display.cursorColumn = 1;
  ++display.changes;
}

// The 64-colour palette value is rgbRGB: the low three bits add two thirds of blue, green and
// red, the high three bits one third.
Rgb egaPaletteColour(int paletteValue) {
  const auto level = [paletteValue](int strongBit, int weakBit) {
    return static_cast<std::uint8_t>(((paletteValue >> strongBit) & 1) * 0xAA +
                                     ((paletteValue >> weakBit) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

void setPaletteEntry(Display& display, int index, int paletteValue) {
  display.palette[index & (ColourCount - 1)] = egaPaletteColour(paletteValue & 63);
  ++display.changes;
}

Rgb shownColour(const Display& display, int index) {
  index &= ColourCount - 1;
  return display.palette[index == 0 ? display.background & (ColourCount - 1) : index];
}

int textRowCount(const Display& display) {
  return display.textScreenShown ? TextScreenRows : GraphicsTextRows;
}

void setPages(Display& display, int active, int visible) {
  display.activePage = std::clamp(active, 0, PageCount - 1);
  const int shown = std::clamp(visible, 0, PageCount - 1);
  if (shown != display.visiblePage) {
    display.visiblePage = shown;
    ++display.changes;
  }
}

void clearScreen(Display& display) {
  if (display.textScreenShown) {
    display.textScreen.cells.fill(BlankCell);
    display.textScreen.colours.fill(0);
    ++display.changes;
  } else {
    // What was held for this page would be cleared away unseen.
    const unsigned pageBit = 1u << display.activePage;
    if ((display.heldPages & ~pageBit) == 0)
      display.held.clear();
    else
      std::erase_if(display.held, [&](const HeldStroke& stroke) {
        return strokePage(stroke) == display.activePage;
      });
    display.heldPages &= ~pageBit;
    Page& page = display.pages[display.activePage];
    page.pixels.fill(0);
    page.cells.fill(BlankCell);
    pageChanged(display);
  }
  display.cursorRow = 1;
  display.cursorColumn = 1;
}

void setTextColour(Display& display, int foreground, int background) {
  display.foreground = foreground & (ColourCount - 1);
  if ((background & (ColourCount - 1)) != display.background) {
    display.background = background & (ColourCount - 1);
    ++display.changes;
  }
}

void moveTextCursor(Display& display, int row, int column) {
  display.cursorRow = std::clamp(row, 1, textRowCount(display));
  display.cursorColumn = std::clamp(column, 1, TextColumns);
}

namespace {

// Holds the glyphs of the characters at the start of `text` that go on along the cursor's row of
// a graphics page with something held, as putCell holds each; returns how many.
std::size_t holdGlyphRun(Display& display, std::string_view text) {
  std::vector<HeldStroke>& held = display.held;
  if (display.textScreenShown || held.empty() || display.cursorColumn > TextColumns) return 0;
  const std::size_t run = std::min({text.find('\n'), text.size(),
                                    static_cast<std::size_t>(TextColumns - display.cursorColumn + 1),
                                    MaxHeldStrokes - held.size()});
  if (run == 0) return 0;
  display.cursorRow = std::clamp(display.cursorRow, 1, textRowCount(display));
  const int row = display.cursorRow;
  std::uint8_t* cells = textCells(display) + (row - 1) * TextColumns;
  const std::uint8_t colour = colourIndex(display.foreground);
  for (std::size_t k = 0; k < run; ++k) {
    const auto code = static_cast<std::uint8_t>(text[k]);
    cells[display.cursorColumn - 1] = code;
    held.push_back(heldStroke(static_cast<float>(row), static_cast<float>(display.cursorColumn),
                              code, display.activePage, colour, HeldKind::glyph));
    ++display.cursorColumn;
  }
  display.heldPages |= 1u << display.activePage;
  pageChanged(display);
  return run;
}

}  // namespace

void printText(Display& display, std::string_view text, bool endLine) {
  while (!text.empty()) {
    if (const std::size_t held = holdGlyphRun(display, text)) {
      text.remove_prefix(held);
      continue;
    }
    if (text[0] == '\n') {
      newLine(display);
    } else {
      putCell(display, static_cast<std::uint8_t>(text[0]));
    }
    text.remove_prefix(1);
  }
  if (endLine) newLine(display);
}

// Like PRINT TAB(n): the cells passed over are written blank.
void tabToColumn(Display& display, int column) {
  column = std::clamp(column, 1, TextColumns);
  if (display.cursorColumn > column) {
    newLine(display);
  }
  while (display.cursorColumn < column) putCell(display, BlankCell);
}

void drawPolyline(Display& display, const float* xy, int count, int colour,
                  std::uint16_t pattern) {
  if (count < 2) return;
  const std::uint8_t index = colourIndex(colour);
  if (display.holdDrawing) {
    holdPolyline(display, xy, count, pattern, index);
    return;
  }
  settleDrawing(display);
  Page& page = display.pages[display.activePage];
  for (int point = 0; point + 1 < count; ++point) {
    const float* from = xy + 2 * point;
    drawOneLine(page, from[0], from[1], from[2], from[3], index, pattern);
  }
  pageChanged(display);
}

namespace {

// drawLine when nothing is held: kept apart, so that holding a line needs none of its registers.
[[gnu::noinline]] void drawLineAtOnce(Display& display, float x1, float y1, float x2, float y2,
                                      std::uint8_t index, LineKind kind, std::uint16_t pattern) {
  settleDrawing(display);
  Page& page = display.pages[display.activePage];
  if (kind == LineKind::line) {
    drawOneLine(page, x1, y1, x2, y2, index, pattern);
    pageChanged(display);
    return;
  }
  const double left = roundedCoordinate(x1), top = roundedCoordinate(y1);
  const double right = roundedCoordinate(x2), bottom = roundedCoordinate(y2);
  if (kind == LineKind::box) {
    drawLineSegment(page, left, top, right, top, index, pattern);
    drawLineSegment(page, left, bottom, right, bottom, index, pattern);
    drawLineSegment(page, left, top, left, bottom, index, pattern);
    drawLineSegment(page, right, top, right, bottom, index, pattern);
  } else {
    fillBox(page, left, top, right, bottom, index);
  }
  pageChanged(display);
}

}  // namespace

void drawLine(Display& display, float x1, float y1, float x2, float y2, int colour, LineKind kind,
              std::uint16_t pattern) {
  const std::uint8_t index = colourIndex(colour);
  if (kind == LineKind::line && display.holdDrawing)
    holdLineStroke(display, x1, y1, x2, y2, pattern, index);
  else
    drawLineAtOnce(display, x1, y1, x2, y2, index, kind, pattern);
}

void plotPoint(Display& display, float x, float y, int colour) {
  if (display.holdDrawing) {
    holdStroke(display, x, y, SolidPattern, colourIndex(colour), HeldKind::point);
    return;
  }
  settleDrawing(display);
  setPixelClipped(display.pages[display.activePage], roundedCoordinate(x), roundedCoordinate(y),
                  colourIndex(colour));
  pageChanged(display);
}

namespace {

// The outline offsets of the ellipse with horizontal radius r and vertical radius
// r x CircleAspect: for column dx the vertical offset round(ry x sqrt(1 - (dx/r)^2)), for row dy
// the horizontal offset round(r x sqrt(1 - (dy/ry)^2)).
double columnOffset(double dx, double radiusX, double radiusY) {
  const double ratio = radiusX > 0 ? dx / radiusX : 0;
  return std::round(radiusY * std::sqrt(std::max(0.0, 1 - ratio * ratio)));
}

const CircleShape& circleShapeFor(Display& display, double radiusX, double radiusY) {
  for (const CircleShape& shape : display.circleShapes) {
    if (shape.radius == radiusX) return shape;
  }
  CircleShape& shape = display.circleShapes[display.nextCircleShape];
  display.nextCircleShape = (display.nextCircleShape + 1) % CachedCircleShapes;
  shape.radius = radiusX;
  shape.spanX = static_cast<int>(std::floor(radiusX));
  shape.spanY = static_cast<int>(std::floor(radiusY));
  for (int dx = 0; dx <= shape.spanX; ++dx) {
    shape.columnOffsets[dx] = static_cast<std::int16_t>(columnOffset(dx, radiusX, radiusY));
  }
  for (int dy = 0; dy <= shape.spanY; ++dy) {
    shape.rowOffsets[dy] = static_cast<std::int16_t>(columnOffset(dy, radiusY, radiusX));
  }
  shape.extentX = std::max<int>(shape.spanX, shape.rowOffsets[0]);
  shape.extentY = std::max<int>(shape.spanY, shape.columnOffsets[0]);
  shape.pixelCount = 0;
  if (shape.spanX <= ListedCircleSpan) {
    const auto list = [&shape](int dx, int dy) {
      const std::int32_t offset = dy * ScreenWidth + dx;
      const auto end = shape.pixelOffsets.begin() + shape.pixelCount;
      if (std::find(shape.pixelOffsets.begin(), end, offset) == end) {
        shape.pixelOffsets[shape.pixelCount++] = offset;
      }
    };
    for (int dx = -shape.spanX; dx <= shape.spanX; ++dx) {
      const int dy = shape.columnOffsets[dx < 0 ? -dx : dx];
      list(dx, dy);
      list(dx, -dy);
    }
    for (int dy = -shape.spanY; dy <= shape.spanY; ++dy) {
      const int dx = shape.rowOffsets[dy < 0 ? -dy : dy];
      list(dx, dy);
      list(-dx, dy);
    }
  }
  return shape;
}

// A circle of a cached radius round a centre near the page: whole pixels, only the columns and
// rows on the page visited.
void drawCachedCircle(Page& page, int centreX, int centreY, const CircleShape& shape,
                      std::uint8_t colour) {
  std::uint8_t* pixels = page.pixels.data();
  if (shape.pixelCount > 0 && centreX >= shape.extentX && centreX < ScreenWidth - shape.extentX &&
      centreY >= shape.extentY && centreY < ScreenHeight - shape.extentY) {
    std::uint8_t* centre = pixels + centreY * ScreenWidth + centreX;
    // Taken once: the stores could alias the shape for all the compiler knows.
    const int count = shape.pixelCount;
    for (int pixel = 0; pixel < count; ++pixel) centre[shape.pixelOffsets[pixel]] = colour;
    return;
  }
  const int firstColumn = std::max(-shape.spanX, -centreX);
  const int lastColumn = std::min(shape.spanX, ScreenWidth - 1 - centreX);
  for (int dx = firstColumn; dx <= lastColumn; ++dx) {
    const int dy = shape.columnOffsets[dx < 0 ? -dx : dx];
    const int x = centreX + dx;
    if (const int below = centreY + dy; below >= 0 && below < ScreenHeight) {
      pixels[below * ScreenWidth + x] = colour;
    }
    if (const int above = centreY - dy; above >= 0 && above < ScreenHeight) {
      pixels[above * ScreenWidth + x] = colour;
    }
  }
  const int firstRow = std::max(-shape.spanY, -centreY);
  const int lastRow = std::min(shape.spanY, ScreenHeight - 1 - centreY);
  for (int dy = firstRow; dy <= lastRow; ++dy) {
    const int dx = shape.rowOffsets[dy < 0 ? -dy : dy];
    std::uint8_t* row = pixels + (centreY + dy) * ScreenWidth;
    if (const int right = centreX + dx; right >= 0 && right < ScreenWidth) row[right] = colour;
    if (const int left = centreX - dx; left >= 0 && left < ScreenWidth) row[left] = colour;
  }
}

}  // namespace

// The outline of the ellipse with horizontal radius r and vertical radius r x CircleAspect: one
// pixel pair per column and one per row, so that steep and flat parts both stay connected. Only
// the columns and rows on the page are visited.
void drawCircle(Display& display, float x, float y, float radius, int colour) {
  const double radiusX = std::fabs(static_cast<double>(radius));
  const double radiusY = radiusX * static_cast<double>(CircleAspect);
  settleDrawing(display);
  Page& page = display.pages[display.activePage];
  const std::uint8_t index = colourIndex(colour);
  // Centres this near keep every offset sum well inside an int.
  if (radiusX <= CachedCircleSpan && near(x) && near(y)) {
    drawCachedCircle(page, static_cast<int>(nearestPixel(x)), static_cast<int>(nearestPixel(y)),
                     circleShapeFor(display, radiusX, radiusY), index);
    pageChanged(display);
    return;
  }
  const double centreX = roundedCoordinate(x), centreY = roundedCoordinate(y);
  if (!std::isfinite(centreX) || !std::isfinite(centreY) || std::isnan(radiusX)) return;
  const double spanX = std::floor(radiusX), spanY = std::floor(radiusY);
  const double firstColumn = std::max(-spanX, -centreX - 1);
  const double lastColumn = std::min(spanX, ScreenWidth - centreX);
  const int columns =
      lastColumn >= firstColumn ? static_cast<int>(lastColumn - firstColumn) + 1 : 0;
  for (int step = 0; step < columns; ++step) {
    const double dx = firstColumn + step;
    const double dy = columnOffset(dx, radiusX, radiusY);
    setPixelClipped(page, centreX + dx, centreY + dy, index);
    setPixelClipped(page, centreX + dx, centreY - dy, index);
  }
  const double firstRow = std::max(-spanY, -centreY - 1);
  const double lastRow = std::min(spanY, ScreenHeight - centreY);
  const int rows = lastRow >= firstRow ? static_cast<int>(lastRow - firstRow) + 1 : 0;
  for (int step = 0; step < rows; ++step) {
    const double dy = firstRow + step;
    const double dx = columnOffset(dy, radiusY, radiusX);
    setPixelClipped(page, centreX + dx, centreY + dy, index);
    setPixelClipped(page, centreX - dx, centreY + dy, index);
  }
  pageChanged(display);
}

// The block keeps the full rectangle asked for (pixels off the page read as 0, which XOR leaves
// alone), so putBlock at the same corner lines it up again. Corners are limited to a page's
// width or height beyond the page.
Block saveBlock(const Display& display, int x1, int y1, int x2, int y2) {
  const auto limit = [](int value, int size) { return std::clamp(value, -size, 2 * size); };
  const int left = limit(std::min(x1, x2), ScreenWidth),
            right = limit(std::max(x1, x2), ScreenWidth);
  const int top = limit(std::min(y1, y2), ScreenHeight),
            bottom = limit(std::max(y1, y2), ScreenHeight);
  Block block;
  block.width = right - left + 1;
  block.height = bottom - top + 1;
  block.pixels.resize(static_cast<std::size_t>(block.width) * block.height);
  for (int row = 0; row < block.height; ++row) {
    for (int column = 0; column < block.width; ++column) {
      block.pixels[static_cast<std::size_t>(row) * block.width + column] =
          static_cast<std::uint8_t>(pixelAt(display, left + column, top + row));
    }
  }
  return block;
}

void putBlock(Display& display, int x, int y, const Block& block) {
  // A block whose pixels do not fill its size (not made by saveBlock) is not drawn.
  if (block.width <= 0 || block.height <= 0 ||
      block.pixels.size() < static_cast<std::size_t>(block.width) * block.height) {
    return;
  }
  settleDrawing(display);
  Page& page = display.pages[display.activePage];
  const long long firstColumn = std::max(0LL, -static_cast<long long>(x));
  const long long lastColumn =
      std::min<long long>(block.width, static_cast<long long>(ScreenWidth) - x);
  const long long firstRow = std::max(0LL, -static_cast<long long>(y));
  const long long lastRow =
      std::min<long long>(block.height, static_cast<long long>(ScreenHeight) - y);
  for (long long row = firstRow; row < lastRow; ++row) {
    const std::uint8_t* source = block.pixels.data() + row * block.width;
    std::uint8_t* target = page.pixels.data() + (y + row) * ScreenWidth;
    for (long long column = firstColumn; column < lastColumn; ++column) {
      std::uint8_t& pixel = target[x + column];
      pixel = (pixel ^ source[column]) & (ColourCount - 1);
    }
  }
  pageChanged(display);
}

int pixelAt(const Display& display, int x, int y) {
  settleForReading(display);
  if (x < 0 || x >= ScreenWidth || y < 0 || y >= ScreenHeight) return 0;
  return display.pages[display.activePage].pixels[y * ScreenWidth + x];
}

void useTextScreen(Display& display) {
  display.textScreenShown = true;
  display.cursorRow = 1;
  display.cursorColumn = 1;
  ++display.changes;
}

void useGraphicsScreen(Display& display) {
  display.textScreenShown = false;
  display.cursorRow = 1;
  display.cursorColumn = 1;
  ++display.changes;
}

std::uint8_t printedCell(const Display& display, int row, int column) {
  return textCells(display)[(row - 1) * TextColumns + (column - 1)];
}

std::string visibleTextRow(const Display& display, int row) {
  const int rows = textRowCount(display);
  if (row < 1 || row > rows) return {};
  const std::uint8_t* cells = display.textScreenShown
                                  ? display.textScreen.cells.data()
                                  : display.pages[display.visiblePage].cells.data();
  cells += (row - 1) * TextColumns;
  int used = TextColumns;
  while (used > 0 && (cells[used - 1] == BlankCell || cells[used - 1] == 0)) --used;
  std::string text;
  for (int column = 0; column < used; ++column) text += cp437ToUtf8(cells[column]);
  return text;
}

std::string visibleText(const Display& display) {
  std::string text;
  for (int row = 1; row <= textRowCount(display); ++row) {
    text += visibleTextRow(display, row);
    text += '\n';
  }
  return text;
}

void composeShownIndexes(const Display& display, ShownIndexes& indexes) {
  if (!display.textScreenShown) {
    settleForReading(display);
    indexes = display.pages[display.visiblePage].pixels;
    return;
  }
  const TextScreen& screen = display.textScreen;
  for (int y = 0; y < ScreenHeight; ++y) {
    const int row = y / TextScreenCellHeight;
    const int glyphRow = (y % TextScreenCellHeight) * CellSize / TextScreenCellHeight;
    std::uint8_t* line = indexes.data() + y * ScreenWidth;
    for (int column = 0; column < TextColumns; ++column) {
      const int cell = row * TextColumns + column;
      putGlyphRow(line + column * CellSize, glyphFor(screen.cells[cell])[glyphRow],
                  screen.colours[cell]);
    }
  }
}
