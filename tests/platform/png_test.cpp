/*
 * Draws on a Display, writes its visible page to a PNG and reads the file back to compare single
 * pixels. This checks that colour indexes go through the palette, that the hidden page stays out
 * and that the text screen is drawn as pixels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/png_writer.h"
#include "png_reading.h"

namespace {

// The process number keeps test processes running at the same time from sharing a file; the name
// separates pictures within one process.
std::string temporaryPngPath(const char* name) {
  return (std::filesystem::temp_directory_path() /
          (std::string("png_test_") + std::to_string(::getpid()) + "_" + name + ".png"))
      .string();
}

// Writes the visible page to a temporary PNG and reads it back.
PngPicture shotOf(const Display& display, const char* name) {
  // If writing fails, the picture keeps read as false, which the callers check before they look at
  // pixels.
  const std::string path = temporaryPngPath(name);
  PngPicture picture;
  if (writeVisiblePagePng(display, path)) picture = readPng(path);
  std::filesystem::remove(path);
  return picture;
}

TEST(Png, RoundTripsTheVisiblePageInItsShownColours) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  plotPoint(*display, 0, 0, 4);       // red
  plotPoint(*display, 639, 349, 14);  // yellow
  plotPoint(*display, 100, 50, 6);    // brown, then olive
  // The point was plotted before this change and still comes out olive, so the page holds indexes
  // and the palette is applied when the picture is written.
  setPaletteEntry(*display, 6, 6);
  setTextColour(*display, 15, 1);  // index 0 shows blue
  // From here drawing goes to page 1 while page 0 stays visible, so the point at 1, 0 must show
  // the background.
  setPages(*display, 1, 0);
  plotPoint(*display, 1, 0, 15);  // hidden page: not in the picture

  const PngPicture picture = shotOf(*display, "page");
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 350);
  struct Row {
    const char* name;
    int x, y;
    Rgb colour;
  } rows[] = {
      {"red corner", 0, 0, {0xAA, 0, 0}},
      {"yellow corner", 639, 349, {0xFF, 0xFF, 0x55}},
      {"olive", 100, 50, {0xAA, 0xAA, 0}},
      {"background blue", 1, 0, {0, 0, 0xAA}},
      {"background elsewhere", 320, 175, {0, 0, 0xAA}},
  };
  for (const Row& row : rows) EXPECT_EQ(picture.at(row.x, row.y), row.colour) << row.name;
}

TEST(Png, TheTextScreenIsDrawnWithTheFont) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  useTextScreen(*display);
  setTextColour(*display, 15, 0);
  printText(*display, "\xDB", false);  // a full block in cell 1, 1: 8 x 14 white pixels
  const PngPicture picture = shotOf(*display, "text");
  ASSERT_TRUE(picture.read);
  EXPECT_EQ(picture.width, 640);
  EXPECT_EQ(picture.height, 350);
  // The first two points are opposite corners of the 8 x 14 cell; the next two lie just outside
  // it, to the right and below.
  EXPECT_EQ(picture.at(0, 0), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(picture.at(7, 13), (Rgb{0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(picture.at(8, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(picture.at(0, 14), (Rgb{0, 0, 0}));
}

TEST(Png, AnUnwritablePathFails) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  EXPECT_FALSE(writeVisiblePagePng(*display, "/nonexistent-directory/shot.png"));
}

}  // namespace
