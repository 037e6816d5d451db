/*
 * Pins two steps of the UTM conversion to worked values: position to easting and northing, and
 * longitude to the meridian that position is measured from.
 */
#include "converter/utm.h"

#include <gtest/gtest.h>

namespace {

TEST(UtmForward, WorkedValuesToTheMetre) {
  struct Row {
    const char* name;
    float lat, lon, meridian;
    double easting, northing;
  };
  const Row rows[] = {
      {"on the central meridian", 39, -75, -75, 500000, 4316570},
      {"one degree west", 39, -76, -75, 413405, 4317046},
  };
  for (const Row& row : rows) {
    const UtmPosition p = utmForward(row.lat, row.lon, row.meridian);
    EXPECT_NEAR(p.easting, row.easting, 0.5) << row.name;
    EXPECT_NEAR(p.northing, row.northing, 0.5) << row.name;
  }
}

TEST(UtmForward, CentralMeridianTruncatesTowardZero) {
  // -77.2 / 6 is -12.87, cut to -12, and -12 * 6 - 3 = -75; flooring would give -13 and so -81.
  const struct {
    float lon, meridian;
  } rows[] = {{-77.2f, -75}, {-72.0f, -75}, {-78.5f, -81}, {-75.0f, -75}, {-84.1f, -87}};
  for (const auto& row : rows)
    EXPECT_EQ(centralMeridianFor(row.lon), row.meridian) << "longitude " << row.lon;
}

}  // namespace
