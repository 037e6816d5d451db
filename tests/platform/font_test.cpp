/*
 * Checks the character shapes as bits, eight bytes to a glyph with one byte for each row from the
 * top. Two helpers reduce a glyph to a pixel count or to a single pixel. The tests build on them
 * to show that printable and box characters are drawn and differ within their group, that box
 * lines reach the right cell edges, and that a sample of other codes stays blank.
 */
#include "platform/font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

int setPixels(std::uint8_t code) {
  int count = 0;
  for (std::uint8_t row : glyphFor(code)) count += __builtin_popcount(row);
  return count;
}

// Column 0 is the highest bit, 0x80, and column 7 the lowest, 0x01. Both x and y must be 0 to 7.
bool pixel(std::uint8_t code, int x, int y) { return (glyphFor(code)[y] & (0x80 >> x)) != 0; }

TEST(Font, EveryPrintableAsciiCharacterHasItsOwnGlyph) {
  EXPECT_EQ(setPixels(' '), 0);
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int code = '!'; code <= '~'; ++code) {
    EXPECT_GT(setPixels(static_cast<std::uint8_t>(code)), 0) << static_cast<char>(code);
    // The insertion fails when an earlier code in the loop has the same eight bytes.
    EXPECT_TRUE(seen.insert(glyphFor(static_cast<std::uint8_t>(code))).second)
        << static_cast<char>(code) << " looks like another character";
  }
}

TEST(Font, BoxDrawingCharactersAreCoveredAndDistinct) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int code = 0xB0; code <= 0xDF; ++code) {
    EXPECT_GT(setPixels(static_cast<std::uint8_t>(code)), 0) << std::hex << code;
    EXPECT_TRUE(seen.insert(glyphFor(static_cast<std::uint8_t>(code))).second) << std::hex << code;
  }
}

// Lines of neighbouring box characters meet: which cell edges each one reaches.
TEST(Font, BoxLinesReachTheCellEdgesTheyPointTo) {
  struct Row {
    const char* name;
    std::uint8_t code;
    bool up, down, left, right;
  } rows[] = {
      {"vertical", 0xB3, true, true, false, false},
      {"horizontal", 0xC4, false, false, true, true},
      {"top left", 0xDA, false, true, false, true},
      {"top right", 0xBF, false, true, true, false},
      {"bottom left", 0xC0, true, false, false, true},
      {"bottom right", 0xD9, true, false, true, false},
      {"cross", 0xC5, true, true, true, true},
      {"tee right", 0xC3, true, true, false, true},
      {"double vertical", 0xBA, true, true, false, false},
      {"double horizontal", 0xCD, false, false, true, true},
      {"double top left", 0xC9, false, true, false, true},
      {"double top right", 0xBB, false, true, true, false},
      {"double bottom left", 0xC8, true, false, false, true},
      {"double bottom right", 0xBC, true, false, true, false},
      {"double cross", 0xCE, true, true, true, true},
      {"single down double right", 0xD5, false, true, false, true},
      {"double down single left", 0xB7, false, true, true, false},
  };
  for (const Row& row : rows) {
    bool top = false, bottom = false, leftEdge = false, rightEdge = false;
    for (int i = 0; i < 8; ++i) {
      // The flags gather over all eight positions, so one pixel anywhere along an edge is enough
      // to reach it.
      top |= pixel(row.code, i, 0);
      bottom |= pixel(row.code, i, 7);
      leftEdge |= pixel(row.code, 0, i);
      rightEdge |= pixel(row.code, 7, i);
    }
    EXPECT_EQ(top, row.up) << row.name;
    EXPECT_EQ(bottom, row.down) << row.name;
    EXPECT_EQ(leftEdge, row.left) << row.name;
    EXPECT_EQ(rightEdge, row.right) << row.name;
  }
  // Single lines line up with single, double with double, across cells.
  EXPECT_EQ(glyphFor(0xB3)[0], glyphFor(0xC5)[7]);
  // The top row of the double vertical must equal the bottom row of the corner above it, or the
  // line would jump sideways between cells.
  EXPECT_EQ(glyphFor(0xBA)[0], glyphFor(0xC9)[7]);
}

TEST(Font, CodesWithoutAGlyphDrawBlank) {
  // 0x7F and 0xE0 lie directly behind the two ranges tested above, '!' to '~' and 0xB0 to 0xDF.
  for (int code : {0, 1, 13, 27, 0x7F, 0x80, 0xE0, 0xFF}) {
    EXPECT_EQ(setPixels(static_cast<std::uint8_t>(code)), 0) << code;
  }
}

}  // namespace
