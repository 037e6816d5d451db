/*
 * Checks the software display pixel by pixel: lines, circles, boxes, saved blocks, text, palette
 * and the two screens. Where the result has a formula, a slow reference version plots it straight
 * into a Page, and the display's page must match it exactly, background included. Other tests
 * compare counts, single pixels or the text read back from the cells. Tests begin with a freshly
 * reset display, so they depend on its starting state: page 0 drawn on and shown, pixels at index
 * 0, cursor at row 1, column 1. The last test runs the same steps with and without held drawing
 * and wants equal pages.
 */
#include "platform/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/font.h"
#include "support/text_screen.h"

namespace {

std::unique_ptr<Display> freshDisplay() {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  return display;
}

int countPixels(const Display& display, int colour) {
  int count = 0;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) count += pixelAt(display, x, y) == colour;
  }
  return count;
}

// The pixels the display promises for a line, walked over the whole unclipped line one pixel at
// a time: step i along the major axis, offset floor((2 i minor + major) / (2 major)) along the
// minor one, pattern bit 15 - (i mod 16). Only what falls on the page is kept.
void referenceLine(Page& page, long x1, long y1, long x2, long y2, std::uint8_t colour,
                   std::uint16_t pattern) {
  const long dx = std::labs(x2 - x1), dy = std::labs(y2 - y1);
  const long sx = x2 < x1 ? -1 : 1, sy = y2 < y1 ? -1 : 1;
  const long major = std::max(dx, dy), minor = std::min(dx, dy);
  // Both ends are included, so a line of length 0 still gives its one pixel.
  for (long i = 0; i <= major; ++i) {
    // The offset is i x minor / major rounded with halves upwards, in whole numbers: for 5 across
    // and 2 down, i = 0 to 5 gives 0, 0, 1, 1, 2, 2. Far lines reach 2 x 6000000 x 4000000 =
    // 4.8e13, so long must have 64 bits. A single point has major 0 and must skip the division.
    const long offset = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    // Equal distances count as x-major; the sign is applied after rounding, so a line and its
    // mirror image have the same offsets.
    const long x = dx >= dy ? x1 + sx * i : x1 + sx * offset;
    const long y = dx >= dy ? y1 + sy * offset : y1 + sy * i;
    // The pattern bit follows i from the line's first end, also through pixels off the page, so
    // clipping must not restart it. Bit 15 belongs to i = 0 and again to i = 16.
    const bool drawn = (pattern >> (15 - (i % 16))) & 1;
    if (drawn && x >= 0 && x < ScreenWidth && y >= 0 && y < ScreenHeight) {
      page.pixels[y * ScreenWidth + x] = colour;
    }
  }
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  std::uint16_t pattern;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// Lines crossing, touching or missing every edge of the page, in every direction.
const LineCase LineCases[] = {
    {"inside flat", 10, 20, 300, 90, SolidPattern},
    {"inside steep", 30, 10, 80, 300, DashedPattern},
    {"single pixel", 5, 5, 5, 5, SolidPattern},
    {"crosses left edge", -50, 100, 60, 130, SolidPattern},
    {"crosses left edge backwards", 60, 130, -50, 100, DottedPattern},
    {"crosses right edge", 600, 10, 700, 40, DashedPattern},
    {"crosses top edge", 100, -40, 140, 60, SolidPattern},
    {"crosses bottom edge", 200, 300, 260, 420, DottedPattern},
    {"crosses bottom edge upwards", 260, 420, 200, 300, DashedPattern},
    {"crosses two edges", -100, -100, 800, 500, DashedPattern},
    {"steep across the whole page", 300, -1000, 340, 1300, DottedPattern},
    {"flat across the whole page", -900, 170, 1500, 180, 0xA5C3},
    {"through the top left corner", -20, 10, 10, -20, SolidPattern},
    {"through the bottom right corner", 630, 360, 650, 340, SolidPattern},
    {"along the top edge", -10, 0, 700, 0, DashedPattern},
    {"along the bottom edge", 700, 349, -10, 349, DottedPattern},
    {"along the left edge", 0, -5, 0, 400, DashedPattern},
    {"along the right edge", 639, 400, 639, -5, SolidPattern},
    {"just outside the left edge", -1, -10, -1, 400, SolidPattern},
    {"just outside the bottom edge", -10, 350, 700, 350, SolidPattern},
    {"wholly outside", 700, 400, 900, 500, SolidPattern},
    {"outside but its box overlaps", -50, 30, 30, -50, SolidPattern},
    {"far out both ends", -3000000, -2000000, 3000000, 2000000, 0xF0F0},
};

class LineClipping : public testing::TestWithParam<LineCase> {};

TEST_P(LineClipping, DrawsExactlyTheVisiblePixelsOfTheWholeLine) {
  const LineCase& row = GetParam();
  auto display = freshDisplay();
  auto expected = std::make_unique<Page>();
  expected->pixels.fill(3);
  display->pages[0].pixels.fill(3);  // a clear pattern bit must leave these alone
  referenceLine(*expected, row.x1, row.y1, row.x2, row.y2, 12, row.pattern);
  drawLine(*display, row.x1, row.y1, row.x2, row.y2, 12, LineKind::line, row.pattern);
  EXPECT_TRUE(display->pages[0].pixels == expected->pixels) << row.name;
}

// Turns the row names into test names. googletest accepts only letters, digits and underscores
// there and wants them distinct, so "inside flat" becomes inside_flat and two rows must not differ
// only in punctuation or blanks.
INSTANTIATE_TEST_SUITE_P(EveryEdge, LineClipping, testing::ValuesIn(LineCases),
                         [](const testing::TestParamInfo<LineCase>& caseInfo) {
                           std::string name = caseInfo.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Short segments like a map's, in every direction and slope, some reaching off the page: each
// one drawn alone must give exactly the reference pixels (flat solid lines are written in runs).
TEST(LineWalk, ManySegmentsGiveExactlyTheReferencePixels) {
  // The fixed seed repeats the same segments from run to run, so a reported failure can be
  // reproduced.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> x(-30, 669), y(-30, 379), step(-40, 40);
  const std::uint16_t patterns[] = {SolidPattern, DashedPattern, DottedPattern};
  auto display = freshDisplay();
  auto expected = std::make_unique<Page>();
  for (int segment = 0; segment < 3000; ++segment) {
    const int x1 = x(random), y1 = y(random);
    // Every fourth segment has its vertical step divided by 8, at most 5 rows against up to 40
    // columns, which makes flat ones common. Patterns change by threes, so the two cycles together
    // give a solid line with the small step at segments 0, 12, 24 and so on.
    const int x2 = x1 + step(random), y2 = y1 + step(random) / (segment % 4 == 0 ? 8 : 1);
    const std::uint16_t pattern = patterns[segment % 3];
    display->pages[0].pixels.fill(3);
    expected->pixels.fill(3);
    referenceLine(*expected, x1, y1, x2, y2, 12, pattern);
    drawLine(*display, x1, y1, x2, y2, 12, LineKind::line, pattern);
    ASSERT_TRUE(display->pages[0].pixels == expected->pixels)
        << "segment " << segment << ": " << x1 << "," << y1 << " to " << x2 << "," << y2
        << " pattern " << std::hex << pattern;
  }
}

// The longest lines, where a stepping that rounds its slope would first go wrong: corner to
// every pixel of the far edges, and lines running far off the page in both directions.
TEST(LineWalk, PageLongAndFarLinesGiveExactlyTheReferencePixels) {
  struct Far {
    int x1, y1, x2, y2;
  };
  std::vector<Far> lines;
  for (int y = 0; y < ScreenHeight; ++y) lines.push_back({0, 0, ScreenWidth - 1, y});
  for (int x = 0; x < ScreenWidth; ++x) lines.push_back({ScreenWidth - 1, ScreenHeight - 1, x, 0});
  // These run through 0, 174.5 at their middle whatever their slope, since the two y values add up
  // to 349, so each one enters the page.
  for (int y = -3000; y <= 3000; y += 7) lines.push_back({-5000, y, 5000, 349 - y});
  // Likewise these meet the top edge at x = 300, halfway between x and 600 - x, with ends 200000
  // rows apart.
  for (int x = -2000; x <= 2000; x += 9) lines.push_back({x, 100000, 600 - x, -100000});
  const std::uint16_t patterns[] = {SolidPattern, DashedPattern, DottedPattern};
  auto display = freshDisplay();
  auto expected = std::make_unique<Page>();
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const Far& at = lines[line];
    const std::uint16_t pattern = patterns[line % 3];
    display->pages[0].pixels.fill(3);
    expected->pixels.fill(3);
    referenceLine(*expected, at.x1, at.y1, at.x2, at.y2, 12, pattern);
    drawLine(*display, at.x1, at.y1, at.x2, at.y2, 12, LineKind::line, pattern);
    ASSERT_TRUE(display->pages[0].pixels == expected->pixels)
        << at.x1 << "," << at.y1 << " to " << at.x2 << "," << at.y2 << " pattern " << std::hex
        << pattern;
  }
}

// A polyline is its segments one after the other, each pattern starting at its first end, on
// the page, across its edges and off it.
TEST(Polyline, DrawsEachSegmentAsDrawLineDoes) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-60, 700), y(-60, 410);
  for (const std::uint16_t pattern : {SolidPattern, DashedPattern, DottedPattern}) {
    std::vector<float> xy;
    for (int point = 0; point < 200; ++point) {
      xy.push_back(x(random));
      xy.push_back(y(random));
    }
    auto joined = freshDisplay();
    auto single = freshDisplay();
    drawPolyline(*joined, xy.data(), 200, 13, pattern);
    // 200 points make 199 segments; the corner between two belongs to both, so the pattern starts
    // afresh there.
    for (int point = 0; point + 1 < 200; ++point) {
      drawLine(*single, xy[2 * point], xy[2 * point + 1], xy[2 * point + 2], xy[2 * point + 3], 13,
               LineKind::line, pattern);
    }
    EXPECT_TRUE(joined->pages[0].pixels == single->pages[0].pixels) << std::hex << pattern;
  }
}

TEST(LinePattern, TopBitFirstAndClearBitsLeaveThePixel) {
  struct Row {
    const char* name;
    std::uint16_t pattern;
    const char* expected;  // x = 0..19 on row 5: '#' drawn (colour 4), '.' left at 2
  } rows[] = {
      {"solid", SolidPattern, "####################"},
      {"dashed", DashedPattern, "####....####....####"},
      {"dotted", DottedPattern, "##..##..##..##..##.."},
      {"top bit only", 0x8000, "#...............#..."},
      {"low bit only", 0x0001, "...............#...."},
      {"none", 0x0000, "...................."},
  };
  // Twenty pixels run past the 16 bits of the pattern, so the rows also show it starting over:
  // with 0x8000, x = 0 and x = 16 are drawn. Clear bits must keep the 2 put there first.
  for (const Row& row : rows) {
    auto display = freshDisplay();
    display->pages[0].pixels.fill(2);
    drawLine(*display, 0, 5, 19, 5, 4, LineKind::line, row.pattern);
    std::string drawn;
    for (int x = 0; x < 20; ++x) drawn += pixelAt(*display, x, 5) == 4 ? '#' : '.';
    EXPECT_EQ(drawn, row.expected) << row.name;
    EXPECT_EQ(pixelAt(*display, 20, 5), 2) << row.name;
  }
}

TEST(LinePattern, RunsFromTheFirstEndEvenWhenThatEndIsClipped) {
  auto display = freshDisplay();
  // Starting 4 pixels left of the page: x = 0 is step 4, the first clear bit of 0xF0F0.
  drawLine(*display, -4, 7, 20, 7, 9, LineKind::line, DashedPattern);
  std::string drawn;
  for (int x = 0; x < 12; ++x) drawn += pixelAt(*display, x, 7) == 9 ? '#' : '.';
  EXPECT_EQ(drawn, "....####....");
}

TEST(LineCoordinates, FloatsRoundToTheNearestPixelHalvesAwayFromZero) {
  auto display = freshDisplay();
  // The ends 9.5 and 12.49 round to 10 and 12 and the row 10.4 to 10, so the checks bracket pixels
  // 10 to 12 of row 10.
  drawLine(*display, 9.5f, 10.4f, 12.49f, 10.4f, 7);
  EXPECT_EQ(pixelAt(*display, 9, 10), 0);
  EXPECT_EQ(pixelAt(*display, 10, 10), 7);
  EXPECT_EQ(pixelAt(*display, 12, 10), 7);
  EXPECT_EQ(pixelAt(*display, 13, 10), 0);
  // -0.4 rounds to column 0 and so is still on the page; 0.5 goes up to row 1.
  plotPoint(*display, -0.4f, 0.5f, 5);
  EXPECT_EQ(pixelAt(*display, 0, 1), 5);
}

TEST(LineCoordinates, HugeAndInvalidCoordinatesClipWithoutHanging) {
  struct Row {
    const char* name;
    float x1, y1, x2, y2;
    int expectedPixels;
  } rows[] = {
      {"row across from far away", -1e9f, 175, 1e9f, 175, ScreenWidth},
      {"column across from far away", 320, 3e30f, 320, -3e30f, ScreenHeight},
      {"infinite ends", -std::numeric_limits<float>::infinity(), 100,
       std::numeric_limits<float>::infinity(), 100, ScreenWidth},
      {"far away and outside", 1e20f, 1e20f, 2e20f, 3e20f, 0},
      {"not a number", std::numeric_limits<float>::quiet_NaN(), 10, 20, 30, 0},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    // Values such as 3e30 and infinity do not fit the usual integer types, and converting them to
    // pixel positions before clipping would be undefined. A NaN end leaves no line to draw.
    drawLine(*display, row.x1, row.y1, row.x2, row.y2, 14);
    EXPECT_EQ(countPixels(*display, 14), row.expectedPixels) << row.name;
  }
}

TEST(Boxes, OutlineAndFilledBoxClipAtTheEdges) {
  auto display = freshDisplay();
  drawLine(*display, 10, 20, 13, 23, 6, LineKind::box);
  EXPECT_EQ(countPixels(*display, 6), 12);  // the 4 x 4 outline
  EXPECT_EQ(pixelAt(*display, 11, 21), 0);
  EXPECT_EQ(pixelAt(*display, 13, 23), 6);

  auto filled = freshDisplay();
  drawLine(*filled, 635, 345, 700, 400, 1, LineKind::filledBox);
  EXPECT_EQ(countPixels(*filled, 1), 5 * 5);
  drawLine(*filled, -1e9f, -1e9f, 1e9f, 1e9f, 2, LineKind::filledBox);
  EXPECT_EQ(countPixels(*filled, 2), ScreenWidth * ScreenHeight);

  auto clipped = freshDisplay();
  drawLine(*clipped, -5, -5, 4, 4, 8, LineKind::box);  // only the right and bottom sides show
  // Column 4 shows rows 0 to 4 and row 4 shows columns 0 to 4; the corner they share counts once.
  EXPECT_EQ(countPixels(*clipped, 8), 5 + 5 - 1);
}

TEST(Circles, VerticalRadiusIsTheRadiusTimesTheAspect) {
  struct Row {
    const char* name;
    float radius;
    int halfWidth, halfHeight;  // extent of the drawn pixels round the centre
  } rows[] = {
      {"radius 100", 100, 100, 73},  // 100 x 0.7292 = 72.92
      {"radius 48", 48, 48, 35},     // 35.0
      {"radius 10", 10, 10, 7},
      {"radius 0", 0, 0, 0},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    drawCircle(*display, 320, 175, row.radius, 15);
    // The extents start inside out, so if nothing were drawn left would stay at 640 and the checks
    // would fail.
    int left = ScreenWidth, right = -1, top = ScreenHeight, bottom = -1;
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (pixelAt(*display, x, y) != 15) continue;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
    EXPECT_EQ(left, 320 - row.halfWidth) << row.name;
    EXPECT_EQ(right, 320 + row.halfWidth) << row.name;
    EXPECT_EQ(top, 175 - row.halfHeight) << row.name;
    EXPECT_EQ(bottom, 175 + row.halfHeight) << row.name;
    EXPECT_EQ(pixelAt(*display, 320 + row.halfWidth, 175), 15) << row.name;
    EXPECT_EQ(pixelAt(*display, 320, 175 - row.halfHeight), 15) << row.name;
  }
}

// The outline the display promises: for every column dx of the horizontal radius r the pixels
// at +-round(r x 0.7292 x sqrt(1 - (dx/r)^2)), and for every row dy of the vertical radius the
// pixels at +-round(r x sqrt(1 - (dy/(r x 0.7292))^2)), round the rounded centre.
void referenceCircle(Page& page, float x, float y, float radius, std::uint8_t colour) {
  const double centreX = std::round(double{x}), centreY = std::round(double{y});
  const double radiusX = std::fabs(double{radius});
  const double radiusY = radiusX * double{CircleAspect};
  // Bounds are tested on the doubles, before the casts, so a centre or radius far off the page
  // can't overflow an int.
  const auto plot = [&](double px, double py) {
    if (px >= 0 && px < ScreenWidth && py >= 0 && py < ScreenHeight) {
      page.pixels[static_cast<int>(py) * ScreenWidth + static_cast<int>(px)] = colour;
    }
  };
  // Two passes are needed. The column pass leaves gaps at the steep sides: with radius 10, column
  // 9 is at 3 rows from the centre and column 10 at 0, so rows 1 and 2 have to come from the row
  // pass below, which puts both at column 10.
  for (double dx = -std::floor(radiusX); dx <= std::floor(radiusX); ++dx) {
    // Radius 0 runs the loop once with dx = 0; the guard avoids 0 / 0 and leaves the single centre
    // pixel.
    const double ratio = radiusX > 0 ? dx / radiusX : 0;
    const double dy = std::round(radiusY * std::sqrt(std::max(0.0, 1 - ratio * ratio)));
    plot(centreX + dx, centreY + dy);
    plot(centreX + dx, centreY - dy);
  }
  // The vertical radius keeps its fraction, and the whole rows within it are walked: for radius 10
  // it is 7.292, so dy runs from -7 to 7.
  for (double dy = -std::floor(radiusY); dy <= std::floor(radiusY); ++dy) {
    const double ratio = radiusY > 0 ? dy / radiusY : 0;
    const double dx = std::round(radiusX * std::sqrt(std::max(0.0, 1 - ratio * ratio)));
    plot(centreX + dx, centreY + dy);
    plot(centreX - dx, centreY + dy);
  }
}

// Every pixel of every circle, small and large, whole and clipped, against the reference.
TEST(Circles, DrawExactlyTheReferenceOutline) {
  struct Row {
    const char* name;
    float x, y, radius;
  } rows[] = {
      {"radius 0", 100, 100, 0},
      {"radius under a pixel", 100.4f, 99.6f, 0.4f},
      {"radius 1", 20, 20, 1},
      {"radius 2 at a half pixel", 40.5f, 30.5f, 2},
      {"radius 3", 60, 40, 3},
      {"radius 3.7", 80.2f, 50.7f, 3.7f},
      {"radius 10", 120, 60, 10},
      {"radius 12", 160, 80, 12},
      {"negative radius", 200, 100, -5},
      {"large", 320, 175, 250},
      {"larger than the page", 320, 175, 900},
      {"cut by the left edge", 2, 100, 12},
      {"cut by the top left corner", -3, -2, 10},
      {"cut by the bottom right corner", 638, 349, 20},
      {"centre off the right edge", 650, 200, 30},
      {"centre far below", 300, 5000, 4000},
      {"wholly outside", -100, -100, 12},
  };
  // Each row starts on a blank page, so a pixel past an edge that wrapped round to a neighbouring
  // row would show up as a difference.
  for (const Row& row : rows) {
    auto display = freshDisplay();
    auto expected = std::make_unique<Page>();
    referenceCircle(*expected, row.x, row.y, row.radius, 13);
    drawCircle(*display, row.x, row.y, row.radius, 13);
    EXPECT_TRUE(display->pages[0].pixels == expected->pixels) << row.name;
  }
  // The same circles one after another on one page, so that nothing carries over between them.
  auto display = freshDisplay();
  auto expected = std::make_unique<Page>();
  for (int round = 0; round < 2; ++round) {
    // Colours restart at 1 in each round, so the second round repeats the first and later circles
    // must cover earlier ones in the same way on both pages. The last two rows of the table lie
    // wholly off the page, so just colours 1 to 15 end up on it.
    int colour = 0;
    for (const Row& row : rows) {
      referenceCircle(*expected, row.x, row.y, row.radius, static_cast<std::uint8_t>(++colour));
      drawCircle(*display, row.x, row.y, row.radius, colour);
    }
  }
  EXPECT_TRUE(display->pages[0].pixels == expected->pixels);
}

TEST(Circles, OutlineIsConnectedAndClipped) {
  auto display = freshDisplay();
  drawCircle(*display, 100, 100, 60, 15);
  // Every drawn pixel has a drawn 8-neighbour: no gaps on steep or flat parts.
  for (int y = 1; y < ScreenHeight - 1; ++y) {
    for (int x = 1; x < ScreenWidth - 1; ++x) {
      if (pixelAt(*display, x, y) != 15) continue;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx)
          neighbours += (dx || dy) && pixelAt(*display, x + dx, y + dy) == 15;
      }
      EXPECT_GE(neighbours, 1) << x << "," << y;
    }
  }
  auto edge = freshDisplay();
  drawCircle(*edge, 0, 0, 50, 3);  // a quarter shows
  EXPECT_EQ(pixelAt(*edge, 50, 0), 3);
  EXPECT_EQ(pixelAt(*edge, 0, 36), 3);  // 50 x 0.7292 = 36.46
  auto huge = freshDisplay();
  drawCircle(*huge, 320, 175, 1e30f, 3);  // far outside the page: nothing, and no hang
  EXPECT_EQ(countPixels(*huge, 3), 0);
}

TEST(Blocks, PuttingABlockTwiceRestoresThePage) {
  struct Row {
    const char* name;
    int x1, y1, x2, y2;  // the saved rectangle
    int x, y;            // where it is put
  } rows[] = {
      {"inside", 10, 10, 40, 30, 200, 100},
      {"onto itself", 50, 50, 90, 80, 50, 50},
      {"partly off the right and bottom", 100, 100, 140, 140, 620, 330},
      {"partly off the left and top", 100, 100, 140, 140, -20, -20},
      {"saved partly off the page", -10, -10, 20, 20, 300, 200},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    // Forty crossing lines and a circle fill the page with different colours; on a blank page a
    // block of zeros would pass without proving anything.
    for (int i = 0; i < 40; ++i) drawLine(*display, i * 16, 0, 639 - i * 7, 349, i % 16);
    drawCircle(*display, 320, 175, 90, 11);
    const auto before = display->pages[0].pixels;
    const Block block = saveBlock(*display, row.x1, row.y1, row.x2, row.y2);
    // The block keeps the size asked for, also where the rectangle leaves the page: -10 to 20
    // gives 31.
    EXPECT_EQ(block.width, std::abs(row.x2 - row.x1) + 1) << row.name;
    EXPECT_EQ(block.height, std::abs(row.y2 - row.y1) + 1) << row.name;
    putBlock(*display, row.x, row.y, block);
    if (row.x == row.x1 && row.y == row.y1) {
      EXPECT_EQ(pixelAt(*display, row.x + 5, row.y + 5), 0) << row.name << ": XOR with itself";
    }
    // Putting is XOR, and p ^ b ^ b = p, so the second put undoes the first. Pixels of the block
    // that fall off the page are skipped both times.
    putBlock(*display, row.x, row.y, block);
    EXPECT_TRUE(display->pages[0].pixels == before) << row.name;
  }
}

TEST(Blocks, XorCombinesColourIndexes) {
  auto display = freshDisplay();
  plotPoint(*display, 0, 0, 5);
  plotPoint(*display, 1, 0, 12);
  // The width is 2, both ends included. 12 ^ 5 is 9, a colour neither plotted point has, so
  // overwriting instead of combining would fail.
  const Block block = saveBlock(*display, 0, 0, 1, 0);
  putBlock(*display, 1, 0, block);  // 12 ^ 5 and 0 ^ 12
  EXPECT_EQ(pixelAt(*display, 1, 0), 12 ^ 5);
  EXPECT_EQ(pixelAt(*display, 2, 0), 12);
  // A hand-made block whose pixels do not fill its size is left undrawn, not read past its end.
  const auto before = display->pages[0].pixels;
  putBlock(*display, 0, 0, Block{4, 4, {1, 2, 3}});
  EXPECT_TRUE(display->pages[0].pixels == before);
}

// The row comes back as UTF-8 without its trailing blanks, so an unused row reads as an empty
// string.
std::string cellRow(const Display& display, int row) { return visibleTextRow(display, row); }

TEST(Text, PrintsCellsAndAdvancesTheCursor) {
  auto display = freshDisplay();
  setTextColour(*display, 14, 0);
  // Row first, then column, both counted from 1: row 3, column 5 starts at pixel x = 4 x 8 = 32, y
  // = 2 x 8 = 16.
  moveTextCursor(*display, 3, 5);
  printText(*display, "Ab", false);
  EXPECT_EQ(display->cursorRow, 3);
  EXPECT_EQ(display->cursorColumn, 7);
  EXPECT_EQ(cellRow(*display, 3), "    Ab");
  // The cell's pixels are the glyph in the foreground colour on index 0.
  const auto& glyph = glyphFor('A');
  for (int y = 0; y < CellSize; ++y) {
    for (int x = 0; x < CellSize; ++x) {
      const int expected = (glyph[y] & (0x80 >> x)) ? 14 : 0;
      EXPECT_EQ(pixelAt(*display, 4 * CellSize + x, 2 * CellSize + y), expected) << x << "," << y;
    }
  }
}

TEST(Text, LineEndsWrapAndTabs) {
  struct Row {
    const char* name;
    void (*print)(Display&);
    std::vector<std::string> rows;  // rows 1.. of the text afterwards
    int cursorRow, cursorColumn;
  } rows[] = {
      {"line end",
       [](Display& d) {
         // The last argument ends the line: true moves to column 1 of the next row, false leaves
         // the cursor after the text.
         printText(d, "ONE", true);
         printText(d, "TWO", false);
       },
       {"ONE", "TWO"},
       2,
       4},
      {"newline inside the text",
       [](Display& d) { printText(d, "A\nB", false); },
       {"A", "B"},
       2,
       2},
      {"wraps past column 80",
       [](Display& d) { printText(d, std::string(80, 'x') + "yz", false); },
       {std::string(80, 'x'), "yz"},
       2,
       3},
      {"exactly 80 then a line end",
       [](Display& d) {
         // A full row leaves the move to the next row pending, so the line end after it goes down
         // one row, not two.
         printText(d, std::string(80, 'x'), true);
         printText(d, "n", false);
       },
       {std::string(80, 'x'), "n"},
       2,
       2},
      {"tab right on the same row",
       [](Display& d) {
         printText(d, "AB", false);
         tabToColumn(d, 10);
         printText(d, "C", false);
       },
       {"AB       C"},
       1,
       11},
      {"tab to a column already passed goes to the next row",
       [](Display& d) {
         printText(d, "ABCDEF", false);
         // The cursor is already at column 7, so the tab first goes down a row and then passes
         // over columns 1 and 2.
         tabToColumn(d, 3);
         printText(d, "G", false);
       },
       {"ABCDEF", "  G"},
       2,
       4},
      {"tab blanks what it passes over",
       [](Display& d) {
         printText(d, "XXXXXXXX", false);
         // Puts the cursor back over printed text; the tab then blanks columns 2 to 4 and stops at
         // 5 without touching the X there.
         moveTextCursor(d, 1, 2);
         tabToColumn(d, 5);
       },
       {"X   XXXX"},
       1,
       5},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    row.print(*display);
    for (std::size_t index = 0; index < row.rows.size(); ++index) {
      EXPECT_EQ(cellRow(*display, static_cast<int>(index) + 1), row.rows[index]) << row.name;
    }
    EXPECT_EQ(cellRow(*display, static_cast<int>(row.rows.size()) + 1), "") << row.name;
    EXPECT_EQ(display->cursorRow, row.cursorRow) << row.name;
    EXPECT_EQ(display->cursorColumn, row.cursorColumn) << row.name;
  }
}

TEST(Text, LineEndOnTheLastRowScrollsPixelsAndCells) {
  auto display = freshDisplay();
  moveTextCursor(*display, 1, 1);
  printText(*display, "TOP", true);
  moveTextCursor(*display, GraphicsTextRows, 1);
  printText(*display, "LAST", true);
  EXPECT_EQ(display->cursorRow, GraphicsTextRows);
  EXPECT_EQ(display->cursorColumn, 1);
  EXPECT_EQ(cellRow(*display, 1), "");  // "TOP" scrolled away
  EXPECT_EQ(cellRow(*display, GraphicsTextRows - 1), "LAST");
  EXPECT_EQ(cellRow(*display, GraphicsTextRows), "");
  // The glyph of "L" moved up one cell; the last row's pixels are index 0 again.
  const auto& glyph = glyphFor('L');
  // Rows count from 1, so row GraphicsTextRows - 1 starts GraphicsTextRows - 2 cells down: with 43
  // rows of 8 pixels, at 41 x 8 = 328.
  const int top = (GraphicsTextRows - 2) * CellSize;
  for (int y = 0; y < CellSize; ++y) {
    EXPECT_EQ(pixelAt(*display, 0, top + y), (glyph[y] & 0x80) ? 15 : 0) << y;
    EXPECT_EQ(pixelAt(*display, 0, top + CellSize + y), 0) << y;
  }
  // Pixels below the text area (rows 344..349) are not part of it.
  plotPoint(*display, 5, 347, 9);
  // The cursor is still on the last row, so this empty line scrolls again; the point at row 347
  // must not move with it.
  printText(*display, "", true);
  EXPECT_EQ(pixelAt(*display, 5, 347), 9);
}

TEST(Text, WrappingOnTheLastRowScrolls) {
  auto display = freshDisplay();
  moveTextCursor(*display, GraphicsTextRows, 79);
  // a and b fill columns 79 and 80; c has no place left, so the page scrolls before it is printed
  // in column 1.
  printText(*display, "abc", false);
  EXPECT_EQ(cellRow(*display, GraphicsTextRows - 1), std::string(78, ' ') + "ab");
  EXPECT_EQ(cellRow(*display, GraphicsTextRows), "c");
}

TEST(Text, ClearScreenBlanksTheActivePageAndHomesTheCursor) {
  auto display = freshDisplay();
  printText(*display, "HELLO", false);
  drawLine(*display, 0, 100, 639, 100, 4);
  // The first argument is the page drawn on, the second the page shown: page 1 gets the text while
  // page 0 stays in view.
  setPages(*display, 1, 0);
  printText(*display, "OTHER", false);
  clearScreen(*display);  // page 1 only
  EXPECT_EQ(display->cursorRow, 1);
  EXPECT_EQ(display->cursorColumn, 1);
  EXPECT_EQ(cellRow(*display, 1), "HELLO");  // page 0 is shown
  // Now page 1 is shown to see that it was cleared, and page 0 becomes the one the next clear
  // empties.
  setPages(*display, 0, 1);
  EXPECT_EQ(cellRow(*display, 1), "");
  clearScreen(*display);
  EXPECT_EQ(countPixels(*display, 4), 0);
}

TEST(Palette, StandardColoursOliveAndTheBackground) {
  struct Row {
    const char* name;
    int paletteValue;
    Rgb colour;
  } rows[] = {
      {"black", 0, {0, 0, 0}},
      {"blue", 1, {0, 0, 0xAA}},
      {"olive (value 6)", 6, {0xAA, 0xAA, 0}},
      {"brown (value 20)", 20, {0xAA, 0x55, 0}},
      {"light grey", 7, {0xAA, 0xAA, 0xAA}},
      {"dark grey", 56, {0x55, 0x55, 0x55}},
      {"light blue", 57, {0x55, 0x55, 0xFF}},
      {"yellow", 62, {0xFF, 0xFF, 0x55}},
      {"white", 63, {0xFF, 0xFF, 0xFF}},
  };
  // A palette value has six bits: 1, 2 and 4 add 0xAA of blue, green and red, and 8, 16 and 32 add
  // 0x55 of the same. So 20 = 16 + 4 is red 0xAA with green 0x55, brown, and 62 = 32 + 16 + 8 + 4
  // + 2 is red and green 0xFF with blue 0x55, yellow.
  for (const Row& row : rows) EXPECT_EQ(egaPaletteColour(row.paletteValue), row.colour) << row.name;

  auto display = freshDisplay();
  EXPECT_EQ(shownColour(*display, 6), (Rgb{0xAA, 0x55, 0})) << "brown at start";
  EXPECT_EQ(shownColour(*display, 12), (Rgb{0xFF, 0x55, 0x55}));
  // Arguments are the colour index and the palette value. Index 6 starts out with value 20; giving
  // it value 6 turns brown into olive.
  setPaletteEntry(*display, 6, 6);
  EXPECT_EQ(shownColour(*display, 6), (Rgb{0xAA, 0xAA, 0})) << "olive";
}

TEST(Palette, BackgroundRecoloursIndexZeroOnBothPagesAtOnce) {
  auto display = freshDisplay();
  drawLine(*display, 0, 0, 10, 0, 1);
  const std::uint64_t before = display->changes;
  // The background is not painted: index 0 takes on the colour, so what already has index 0
  // changes with it on either page.
  setTextColour(*display, 15, 7);
  EXPECT_GT(display->changes, before);
  EXPECT_EQ(shownColour(*display, 0), (Rgb{0xAA, 0xAA, 0xAA}));
  EXPECT_EQ(shownColour(*display, 1), (Rgb{0, 0, 0xAA}));  // other indexes keep their colour
  EXPECT_EQ(pixelAt(*display, 20, 20), 0);                 // the pixels themselves stay index 0
  setTextColour(*display, 15, 1);
  EXPECT_EQ(shownColour(*display, 0), (Rgb{0, 0, 0xAA}));
}

TEST(TextScreen, PrintsAndReadsBackItsCells) {
  auto display = freshDisplay();
  useTextScreen(*display);
  clearScreen(*display);
  EXPECT_EQ(textRowCount(*display), TextScreenRows);
  printText(*display, "HELLO", true);
  moveTextCursor(*display, 25, 80);
  // Row 25, column 80 is the last cell. Filling it must not scroll yet, or HELLO would be gone
  // from row 1 below.
  printText(*display, "Z", false);
  EXPECT_EQ(readScreenChar(*display, 1, 1), 'H');
  EXPECT_EQ(readScreenChar(*display, 1, 5), 'O');
  EXPECT_EQ(readScreenChar(*display, 1, 6), ' ');
  EXPECT_EQ(readScreenChar(*display, 25, 80), 'Z');
  EXPECT_EQ(readScreenChar(*display, 0, 1), ' ');
  std::string text = visibleText(*display);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), TextScreenRows);
  EXPECT_EQ(text.substr(0, 6), "HELLO\n");
  // The graphics page is untouched and comes back.
  useGraphicsScreen(*display);
  EXPECT_EQ(cellRow(*display, 1), "");
  text = visibleText(*display);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), GraphicsTextRows);
}

TEST(TextScreen, ScrollsOnItsLastRow) {
  auto display = freshDisplay();
  useTextScreen(*display);
  printText(*display, "FIRST", true);
  moveTextCursor(*display, TextScreenRows, 1);
  // The line end scrolls: FIRST leaves at the top, BOTTOM moves up to row 24 and the cursor stays
  // on the last row.
  printText(*display, "BOTTOM", true);
  EXPECT_EQ(readScreenChar(*display, 1, 1), ' ');
  EXPECT_EQ(readScreenChar(*display, TextScreenRows - 1, 1), 'B');
  EXPECT_EQ(display->cursorRow, TextScreenRows);
}

TEST(VisibleText, CodePage437BecomesUtf8AndTrailingBlanksGo) {
  struct Row {
    const char* name;
    std::string printed;
    std::string expected;
  } rows[] = {
      {"ascii", "Map BALT   ", "Map BALT"},
      {"double box", "\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {"single box", "\xDA\xC4\xBF\xB3\xC0\xD9", "\u250C\u2500\u2510\u2502\u2514\u2518"},
      {"accents and symbols", "\x82\xF8\xE3", "\u00E9\u00B0\u03C0"},
      {"control code picture", "\x10", "\u25BA"},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    printText(*display, row.printed, false);
    EXPECT_EQ(visibleTextRow(*display, 1), row.expected) << row.name;
  }
  EXPECT_EQ(cp437ToUtf8('A'), "A");
  EXPECT_EQ(cp437ToUtf8(0), " ");
  EXPECT_EQ(cp437ToUtf8(0xFF), "\u00A0");
  EXPECT_EQ(cp437ToUtf8(0x7F), "\u2302");
}

TEST(VisibleText, ReadsTheVisiblePage) {
  auto display = freshDisplay();
  setPages(*display, 1, 0);
  // Page 1 is drawn on while page 0 is shown, so the text can't be read until the pages are set to
  // show page 1.
  printText(*display, "HIDDEN", false);
  EXPECT_EQ(visibleTextRow(*display, 1), "");
  setPages(*display, 1, 1);
  EXPECT_EQ(visibleTextRow(*display, 1), "HIDDEN");
  EXPECT_EQ(visibleTextRow(*display, 44), "");
}

TEST(Changes, GrowOnVisibleChangesOnly) {
  struct Row {
    const char* name;
    void (*change)(Display&);
    bool visible;
  } rows[] = {
      {"line on the shown page", [](Display& d) { drawLine(d, 0, 0, 5, 5, 3); }, true},
      {"text on the shown page", [](Display& d) { printText(d, "A", false); }, true},
      {"point", [](Display& d) { plotPoint(d, 1, 1, 3); }, true},
      {"circle", [](Display& d) { drawCircle(d, 50, 50, 5, 3); }, true},
      {"block", [](Display& d) { putBlock(d, 0, 0, saveBlock(d, 0, 0, 3, 3)); }, true},
      {"clear", [](Display& d) { clearScreen(d); }, true},
      {"background", [](Display& d) { setTextColour(d, 15, 1); }, true},
      {"palette", [](Display& d) { setPaletteEntry(d, 6, 6); }, true},
      {"page flip", [](Display& d) { setPages(d, 0, 1); }, true},
      {"text screen", [](Display& d) { useTextScreen(d); }, true},
      {"line on the hidden page",
       [](Display& d) {
         // Page 0 stays the shown page, so drawing on page 1 changes nothing in view.
         setPages(d, 1, 0);
         drawLine(d, 0, 0, 5, 5, 3);
       },
       false},
      {"cursor move", [](Display& d) { moveTextCursor(d, 5, 5); }, false},
      {"foreground only", [](Display& d) { setTextColour(d, 3, 0); }, false},
  };
  for (const Row& row : rows) {
    auto display = freshDisplay();
    const std::uint64_t before = display->changes;
    row.change(*display);
    EXPECT_EQ(display->changes != before, row.visible) << row.name;
  }
}

TEST(ShownIndexes, TextScreenIsDrawnWithTheFontInEightByFourteenCells) {
  auto display = freshDisplay();
  useTextScreen(*display);
  setTextColour(*display, 10, 0);
  moveTextCursor(*display, 2, 3);
  // Row 2, column 3 covers x = 2 x 8 = 16 to 23 and y = 1 x 14 = 14 to 27. The checks below take
  // two opposite corners of the cell, then pixels just right of, above and below it.
  printText(*display, "\xDB", false);  // full block
  auto indexes = std::make_unique<ShownIndexes>();
  composeShownIndexes(*display, *indexes);
  const auto at = [&](int x, int y) { return (*indexes)[y * ScreenWidth + x]; };
  EXPECT_EQ(TextScreenCellHeight, 14);
  EXPECT_EQ(at(16, 14), 10);
  EXPECT_EQ(at(23, 27), 10);
  EXPECT_EQ(at(24, 14), 0);
  EXPECT_EQ(at(16, 13), 0);
  EXPECT_EQ(at(16, 28), 0);
}

}  // namespace

namespace {

// A point, then lines on from it across the page around height y.
void polyline(Display& display, float y, int colour) {
  // The point first, then 39 lines that each start where the last one ended. Coordinates with
  // fractions also bring rounding into the comparison.
  plotPoint(display, 10.4f, y, colour);
  float lastX = 10.4f, lastY = y;
  for (int k = 1; k < 40; ++k) {
    const float x = 10.4f + 15.3f * k, nextY = y + 7.0f * std::sin(0.4f * k);
    drawLine(display, lastX, lastY, x, nextY, colour);
    lastX = x;
    lastY = nextY;
  }
}

// Held drawing: whatever mix of drawing, printing, clearing and page switching, the pixels read
// are those of drawing at once; clearing a page drops only what was held for it.
TEST(HeldDrawing, PixelsAsWhenDrawnAtOnce) {
  using Steps = void (*)(Display&);
  struct Row {
    const char* name;
    Steps steps;
  };
  const Row rows[] = {
      {"lines and points, then text over and under them",
       [](Display& d) {
         // The curve passes through the pixels of text row 1, so it must be on the page before the
         // text covers it; the next one has to come out on top of the text.
         polyline(d, 4, 7);
         moveTextCursor(d, 1, 1);
         printText(d, "Searching file A.DLG", false);
         polyline(d, 6, 3);
         drawLine(d, 5, 5, 600, 340, 12, LineKind::line, DashedPattern);
         drawLine(d, -1e9f, 2, 1e9f, 3, 9);
       }},
      {"a clear drops the held drawing of its page only",
       [](Display& d) {
         polyline(d, 100, 4);
         // Drawing for page 1 is held while page 0 still holds its own; the clear of page 0 must
         // drop the first curve and keep the one for page 1.
         setPages(d, 1, 0);
         polyline(d, 120, 5);
         setPages(d, 0, 0);
         clearScreen(d);
         polyline(d, 140, 6);
         setPages(d, 1, 1);
       }},
      {"polylines, and text along a row, held in one go",
       [](Display& d) {
         std::vector<float> xy;
         for (int k = 0; k < 600; ++k) {
           xy.push_back(2.5f + 1.05f * static_cast<float>(k));
           xy.push_back(30 + 20 * std::sin(0.05f * static_cast<float>(k)));
         }
         drawPolyline(d, xy.data(), 600, 14);
         moveTextCursor(d, 4, 75);
         printText(d, "wraps past the row\nand on", false);
         drawPolyline(d, xy.data() + 2, 300, 9, DottedPattern);
         setPages(d, 1, 0);
         drawPolyline(d, xy.data(), 2, 5);
         printText(d, "other page", true);
         clearScreen(d);  // only this page holds drawings now
         drawPolyline(d, xy.data() + 40, 20, 6);
         setPages(d, 0, 0);
       }},
      {"a polyline longer than the hold",
       [](Display& d) {
         std::vector<float> xy;
         // 300 points more than the limit, on top of the strokes already held, so the hold fills
         // up partway through this one polyline. The points run along rows of 600 and jump back to
         // the left at each row's end.
         for (std::size_t k = 0; k < MaxHeldStrokes + 300; ++k) {
           xy.push_back(static_cast<float>(k % 600));
           xy.push_back(static_cast<float>(k / 600 % 340));
         }
         polyline(d, 300, 4);
         drawPolyline(d, xy.data(), static_cast<int>(MaxHeldStrokes + 300), 2);
         polyline(d, 310, 12);
       }},
      {"boxes, circles, blocks and scrolling settle what is held first",
       [](Display& d) {
         polyline(d, 200, 2);
         drawLine(d, 20, 190, 80, 230, 14, LineKind::filledBox);
         polyline(d, 210, 11);
         drawCircle(d, 300, 200, 40, 13);
         polyline(d, 220, 10);
         // Saving reads pixels, so the curves and shapes before it must be on the page by then or
         // the block would lack them.
         const Block block = saveBlock(d, 0, 180, 200, 240);
         putBlock(d, 100, 20, block);
         polyline(d, 330, 1);
         moveTextCursor(d, GraphicsTextRows, 1);
         // The line end scrolls the text area with the last curve in it, so the curve must be
         // drawn before the scroll and move up with it.
         printText(d, "last row", true);
         // 639.6 rounds to column 640, one past the last, so this point must show up on neither
         // display.
         plotPoint(d, 639.6f, 349.4f, 15);
       }},
  };
  for (const Row& row : rows) {
    auto atOnce = freshDisplay(), held = freshDisplay();
    held->holdDrawing = true;
    row.steps(*atOnce);
    row.steps(*held);
    ShownIndexes expected, shown;
    composeShownIndexes(*atOnce, expected);
    composeShownIndexes(*held, shown);
    EXPECT_TRUE(shown == expected) << row.name;
    for (int page = 0; page < PageCount; ++page) {
      setPages(*atOnce, page, page);
      setPages(*held, page, page);
      // The pages are read directly here, so whatever was held for a page must have reached its
      // pixels before this comparison.
      EXPECT_TRUE(held->pages[page].pixels == atOnce->pages[page].pixels) << row.name << " " << page;
      EXPECT_TRUE(held->pages[page].cells == atOnce->pages[page].cells) << row.name << " " << page;
    }
    EXPECT_TRUE(held->held.empty()) << row.name;
  }
}

}  // namespace
