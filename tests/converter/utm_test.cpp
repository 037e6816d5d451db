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

// Reference positions from the exact Transverse Mercator of PROJ 9.1.1 on the same ellipsoid, made
// once with
//   proj -f %.3f +proj=tmerc +algo=poder_engsager +a=6378206 +e=0.082269 +k_0=0.9996
//        +lon_0=<meridian> +x_0=500000
// fed "lon lat" lines. Within the zone's 3 degrees the series holds to half a metre from the
// equator to 84 N; beyond it the missing A^5 terms show, more at low latitudes.
TEST(UtmForward, FollowsTheExactProjectionAcrossTheZone) {
  struct Row {
    const char* name;
    float lat, lon, meridian;
    double easting, northing, tolerance;
  };
  const Row rows[] = {
      {"west edge on the equator", 0, -78, -75, 166017.819, 0.000, 0.5},
      {"east edge on the equator", 0, -72, -75, 833982.181, 0.000, 0.5},
      {"west edge at 30 N", 30, -78, -75, 210584.536, 3322397.112, 0.5},
      {"east edge at 39 N", 39, -72, -75, 759806.813, 4320852.604, 0.5},
      {"west edge at 45 N", 45, -78, -75, 263547.036, 4987113.846, 0.5},
      {"east edge at 60 N", 60, -72, -75, 667301.285, 6655000.413, 0.5},
      {"west edge at 84 N", 84, -78, -75, 465003.680, 9328896.260, 0.5},
      {"west edge of another zone", 47.5f, -120, -117, 274061.613, 5264875.365, 0.5},
      {"6 degrees west at 39 N", 39, -81, -75, -19762.315, 4333731.627, 1.5},
      {"9 degrees west at 45 N", 45, -84, -75, -209352.447, 5022292.879, 12},
      {"9 degrees west on the equator", 0, -84, -75, -505658.092, 0.000, 27},
  };
  for (const Row& row : rows) {
    const UtmPosition p = utmForward(row.lat, row.lon, row.meridian);
    EXPECT_NEAR(p.easting, row.easting, row.tolerance) << row.name;
    EXPECT_NEAR(p.northing, row.northing, row.tolerance) << row.name;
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
