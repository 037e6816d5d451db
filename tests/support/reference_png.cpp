/*
 * Decides whether a picture made by a test equals its committed reference, comparing decoded
 * pixels and not file bytes. Sizes are compared first, because the pixel loop uses the same
 * coordinates in both pictures. The text in `difference` carries the verdict to the end: empty
 * means a match, anything else is the reason for the failure.
 */
#include "support/reference_png.h"

#include <string>

#include "platform/png_reading.h"

std::filesystem::path referencePng(std::string_view name) {
  return std::filesystem::path(FIXTURE_DIR) / "pages" / (std::string(name) + ".png");
}

::testing::AssertionResult matchesReferencePng(const std::filesystem::path& actual,
                                               std::string_view name) {
  const std::filesystem::path reference = referencePng(name);
  const std::filesystem::path copy =
      reference.parent_path() / (std::string(name) + "-ACTUAL.png");
  const PngPicture shown = readPng(actual.string());
  if (!shown.read) return ::testing::AssertionFailure() << "no picture at " << actual;
  const PngPicture wanted = readPng(reference.string());
  std::string difference;
  // A missing reference counts as a difference and does not return early, so the picture shown is
  // still copied to where it can be looked at.
  if (!wanted.read) {
    difference = "no reference picture " + reference.string();
  } else if (shown.width != wanted.width || shown.height != wanted.height) {
    difference = "size " + std::to_string(shown.width) + " x " + std::to_string(shown.height) +
                 " instead of " + std::to_string(wanted.width) + " x " +
                 std::to_string(wanted.height);
  } else {
    long differing = 0;
    int firstX = -1, firstY = -1;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        if (shown.at(x, y) == wanted.at(x, y)) continue;
        // The count is tested before it goes up, so just the first mismatch, in row order from the
        // top left, sets the position.
        if (differing++ == 0) firstX = x, firstY = y;
      }
    }
    if (differing != 0) {
      difference = std::to_string(differing) + " pixels differ, the first at (" +
                   std::to_string(firstX) + ", " + std::to_string(firstY) + ")";
    }
  }
  // Trouble with removing or copying the picture is ignored: it must not change the result of the
  // comparison.
  std::error_code ignored;
  if (difference.empty()) {
    std::filesystem::remove(copy, ignored);
    return ::testing::AssertionSuccess();
  }
  std::filesystem::copy_file(actual, copy, std::filesystem::copy_options::overwrite_existing,
                             ignored);
  return ::testing::AssertionFailure() << name << ": " << difference << "; the picture shown is "
                                       << copy;
}
