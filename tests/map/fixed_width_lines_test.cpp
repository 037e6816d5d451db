// The converter's fixed-width line forms, and a file made of them read back by the map reader.
#include "map/fixed_width_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "map/map_codec.h"
#include "map/number_text.h"
#include "support/file_bytes.h"

namespace {

TEST(LineForms, FeatureNamesAndPoints) {
  EXPECT_EQ(featureNameLine(7, "rd 12"), " 7,rd 12 ");
  EXPECT_EQ(featureNameLine(4, "ABC"), " 4,ABC   ");
  EXPECT_EQ(featureNameLine(10, "I-095"), "10,I-095 ");
  EXPECT_EQ(featureNameLine(12, "toolongname"), "12,toolon");
  EXPECT_EQ(pointLine(756, 500), " 756, 500");
  EXPECT_EQ(pointLine(1, 0), "   1,   0");
  EXPECT_TRUE(pointFits(9999, 350));
  EXPECT_FALSE(pointFits(10000, 350));
  EXPECT_EQ(leadingNumber(" 756, 500"), 756);
  EXPECT_EQ(lastThreeColumns(" 756, 500"), 500);
  EXPECT_EQ(leadingNumber("12,I-095 "), 12);
}

TEST(LineForms, PointsAtTheEndsOfTheirColumns) {
  const struct {
    int x, y;
    const char* line;
  } rows[] = {{9999, 9999, "9999,9999"}, {-999, -999, "-999,-999"}, {-1, 10, "  -1,  10"},
              {1, -12, "   1, -12"}, {100, 1000, " 100,1000"}};
  for (const auto& row : rows) EXPECT_EQ(pointLine(row.x, row.y), row.line) << row.line;
  // Every value a column holds, as "%4d" writes it.
  for (int x = -999; x <= 9999; ++x) {
    const int y = (x + 5000) % 10999 - 999;  // every value again, in another order
    char expected[16];
    std::snprintf(expected, sizeof expected, "%4d,%4d", x, y);
    ASSERT_EQ(pointLine(x, y), expected);
  }
}

// Every form the converter writes, as one file: header lines (4 and 2 decimals, the reserved
// line, the working-file name), two Features with their name lines and points, the EndMarker.
std::string converterFormFile() {
  const std::string lines[] = {
      headerNumberLine(39.5875f, 4), headerNumberLine(76.65124f, 4), headerNumberLine(2000, 2),
      headerNumberLine(39.5f, 4), headerNumberLine(76.5f, 4), headerNumberLine(5.25f, 4),
      std::string(FixedReservedLine), workNameLine("balt  .dat"),
      std::string(FixedFeatureStartLine), featureNameLine(7, "rd 12"), pointLine(756, 500),
      pointLine(1, -12), pointLine(9999, 0),
      std::string(FixedFeatureStartLine), featureNameLine(10, "I-095"), pointLine(-999, 350),
      pointLine(20, 9999), std::string(FixedEndMarkerLine)};
  std::string bytes;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), static_cast<std::size_t>(FixedLineLength)) << line;
    bytes += line + "\r\n";
  }
  return bytes;
}

TEST(LineForms, ReadBackByTheMapReader) {
  auto document = std::make_unique<MapDocument>();
  const MapDecodeResult result = decodeMap(converterFormFile(), *document);
  EXPECT_TRUE(result.problem.empty()) << result.problem;
  EXPECT_FALSE(result.compressed);
  const MapHeader& header = document->header;
  EXPECT_FLOAT_EQ(header.originLat, 39.5875f);
  EXPECT_FLOAT_EQ(header.originLon, 76.6512f);
  EXPECT_FLOAT_EQ(header.pixelsPerDegree, 2000);
  EXPECT_FLOAT_EQ(header.mapCentreLat, 39.5f);
  EXPECT_FLOAT_EQ(header.mapCentreLon, 76.5f);
  EXPECT_FLOAT_EQ(header.mapRange, 5.25f);
  EXPECT_FLOAT_EQ(header.reserved, 0);
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(header.comments[k], "") << "line " << k;
  EXPECT_EQ(header.comments[7], "Reservd");
  EXPECT_EQ(header.formatLine, "*balt  .d");
  const struct {
    int x, y;
  } slots[] = {{0, 7}, {756, 500}, {1, -12}, {9999, 0}, {0, 10}, {-999, 350}, {20, 9999}, {0, -1}};
  ASSERT_EQ(document->pointCount, 8);
  for (int s = 1; s <= 8; ++s) {
    EXPECT_EQ(document->x[s], slots[s - 1].x) << "slot " << s;
    EXPECT_EQ(document->y[s], slots[s - 1].y) << "slot " << s;
  }
  ASSERT_EQ(document->featureNameCount, 2);
  EXPECT_EQ(document->featureNames[1], "rd 12 ");  // trailing blanks kept
  EXPECT_EQ(document->featureNames[2], "I-095 ");
  EXPECT_EQ(document->labelCount, 0);
}

TEST(LineForms, ConvertedMapsReadBackWhole) {
  // The converter's own output for the three-quad fixture: every Feature and point is read.
  for (const char* name : {"e2e_balt.dat", "e2e_balt.map"}) {
    const std::string bytes =
        readFileBytes(std::filesystem::path(FIXTURE_DIR) / "converter" / name);
    ASSERT_EQ(bytes.size() % FixedRecordLength, 0u) << name;
    const long records = static_cast<long>(bytes.size() / FixedRecordLength);
    long markers = 0;
    for (long r = MapHeaderLines; r < records; ++r)
      if (bytes.compare(static_cast<std::size_t>(r * FixedRecordLength), FixedLineLength,
                        FixedFeatureStartLine) == 0)
        ++markers;
    auto document = std::make_unique<MapDocument>();
    const MapDecodeResult result = decodeMap(bytes, *document);
    EXPECT_TRUE(result.problem.empty()) << name << ": " << result.problem;
    // Each Feature is two lines and one slot; the EndMarker one line and one slot.
    EXPECT_EQ(document->pointCount, records - MapHeaderLines - markers) << name;
    EXPECT_EQ(document->featureNameCount, markers) << name;
    EXPECT_EQ(document->y[document->pointCount], -1) << name;
  }
}

}  // namespace

namespace {

TEST(LineForms, NumbersReadBackAsTheNumberReaderReadsThem) {
  // Written forms and others (decimals, exponents, stray text) give the general reader's value.
  const char* texts[] = {" 756, 500", "  -1,  10", "12,I-095 ", "   0,  -1", "X       X",
                         " 12.6,  3", "1E2,    4", "  +5,   6", "   -,   7", "", "   ",
                         "1234567890", " 7,rd 12 "};
  for (const char* text : texts) {
    const std::string_view line(text);
    EXPECT_EQ(leadingNumber(line), static_cast<int>(std::lround(readNumber(line)))) << text;
    if (line.size() >= 3) {
      EXPECT_EQ(lastThreeColumns(line),
                static_cast<int>(std::lround(readNumber(line.substr(line.size() - 3)))))
          << text;
    }
  }
}

}  // namespace
