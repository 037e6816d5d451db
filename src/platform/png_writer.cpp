/*
 * Turns a display into an RGB PNG through libpng. The page is first composed as colour indexes and
 * converted to bytes in memory, and only then is the file opened. The start page goes the same way
 * from a freshly reset display.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

bool writeVisiblePagePng(const Display& display, const std::string& path) {
  auto indexes = std::make_unique<ShownIndexes>();
  composeShownIndexes(display, *indexes);
  std::array<Rgb, ColourCount> colours;
  for (int index = 0; index < ColourCount; ++index) colours[index] = shownColour(display, index);
  std::vector<png_byte> rgb(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3);
  for (std::size_t pixel = 0; pixel < indexes->size(); ++pixel) {
    // The mask keeps the index inside the colour table, which works because ColourCount is a power
    // of two.
    const Rgb colour = colours[(*indexes)[pixel] & (ColourCount - 1)];
    rgb[pixel * 3] = colour.red;
    rgb[pixel * 3 + 1] = colour.green;
    rgb[pixel * 3 + 2] = colour.blue;
  }

  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either create call, since info stays null when png is null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  // libpng reports a failure by jumping back here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < ScreenHeight; ++row) {
    png_write_row(png, rgb.data() + static_cast<std::size_t>(row) * ScreenWidth * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered data, so a full disk may show only here; it counts as a failed write.
  return std::fclose(file) == 0;
}

void writeStartPageScreenshot(const std::string& programName, const std::string& path) {
  if (path.empty()) return;
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  if (!writeVisiblePagePng(*display, path)) {
    std::fprintf(stderr, "%s: cannot write the screenshot '%s'\n", programName.c_str(),
                 path.c_str());
  }
}
