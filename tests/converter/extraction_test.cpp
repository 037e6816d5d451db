/*
 * Checks the steps that turn a DLG line into map Segments: choosing by its codes whether a line is
 * kept, with which colour and tag, placing its points in the map box, numbering its label and
 * ordering its points. Most tests are tables of rows run through one function, with the row's name
 * in the failure message. The placing test instead walks points across the box edges and holds the
 * quick rejections against the exact placing. Those rejections may let an outside point through,
 * but must not lose an inside one.
 */
#include "converter/extraction.h"

#include "converter/dlg_fields.h"
#include "converter/questions_and_grid.h"

#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

// An attribute record of up to three code pairs, minor codes in four digits ("  0095").
std::string attributes(std::initializer_list<std::pair<int, int>> codes) {
  std::string record;
  char field[32];
  for (const auto& [major, minor] : codes) {
    // Both codes take six columns, the minor one with at least four digits: the pair 172, 95
    // becomes "   172  0095". A pair is thus 12 characters, and three of them fill 36 of the
    // record's 80.
    std::snprintf(field, sizeof field, "%6d%6.4d", major, minor);
    record += field;
  }
  // The blanks after the last pair stand for absent codes, so a row with one pair also tests how
  // blank fields are read.
  record.resize(80, ' ');
  return record;
}

TEST(ClassifyLine, EveryRowOfBothTables) {
  // The level matters as much as the codes: road 209 is dropped at level 209 but kept at 210 and
  // 211. A second pair can overrule the first, as road 210 is dropped alone at 209 yet kept as
  // "us040" with the pair 173, 40.
  struct Row {
    const char* name;
    int level;
    std::string record;
    bool keep;
    int colour;
    const char* tag;
  };
  const Row rows[] = {
      {"stream 200", 211, attributes({{50, 200}}), true, 3, "st"},
      {"stream 206", 211, attributes({{50, 206}}), true, 3, "st"},
      {"stream 202 dropped", 211, attributes({{50, 202}}), false, 0, ""},
      {"stream 605", 211, attributes({{50, 605}}), true, 3, "st"},
      {"stream 606", 211, attributes({{50, 606}}), true, 3, "st"},
      {"hydrography 207 dropped", 211, attributes({{50, 207}}), false, 0, ""},
      {"road 201 at 209", 209, attributes({{170, 201}}), true, 7, "rd"},
      {"road 208 at 209", 209, attributes({{170, 208}}), true, 7, "rd"},
      {"road 209 at 209 dropped", 209, attributes({{170, 209}}), false, 0, ""},
      {"road 209 at 210", 210, attributes({{170, 209}}), true, 7, "rd"},
      {"road 209 at 211", 211, attributes({{170, 209}}), true, 7, "rd"},
      {"road 210 at 211", 211, attributes({{170, 210}}), true, 7, "rd"},
      {"road 200 dropped", 211, attributes({{170, 200}}), false, 0, ""},
      {"bypass 615", 209, attributes({{170, 615}}), true, 10, "bp"},
      {"road 203, interstate 95", 209, attributes({{170, 203}, {172, 95}}), true, 10, "I-095"},
      {"dropped road, US 40", 209, attributes({{170, 210}, {173, 40}}), true, 12, "us040"},
      {"dropped road, state 2", 209, attributes({{170, 300}, {174, 2}}), true, 4, "sr002"},
      {"road 205, county 1234", 209, attributes({{170, 205}, {176, 1234}}), true, 7, "cr234"},
      {"dropped road, county", 209, attributes({{170, 209}, {176, 12}}), false, 7, "cr012"},
      {"road 209 at 210, county 1234", 210, attributes({{170, 209}, {176, 1234}}), true, 7, "cr234"},
      {"bypass, other second pair", 209, attributes({{170, 615}, {180, 1}}), true, 10, "bp"},
      {"interstate first", 209, attributes({{172, 95}}), true, 10, "I095"},
      {"US first", 209, attributes({{173, 301}}), true, 12, "us301"},
      {"state first", 209, attributes({{174, 32}}), true, 4, "sr032"},
      {"railroad dropped", 211, attributes({{180, 201}}), false, 0, ""},
      {"third pair not used", 209, attributes({{190, 1}, {50, 1}, {172, 95}}), false, 0, ""},
  };
  for (const Row& row : rows) {
    const LineClass result = classifyLine(row.level, row.record);
    EXPECT_EQ(result.keep, row.keep) << row.name;
    // Dropped rows with colour 0 leave colour and tag unchecked. The dropped county road gives
    // colour 7, so its "cr012" is still compared although the line is not kept.
    if (row.keep || row.colour != 0) {
      EXPECT_EQ(result.colour, row.colour) << row.name;
      EXPECT_EQ(result.tag, row.tag) << row.name;
    }
  }
}

// A damaged header can put the zone's centre far off any coordinate a field can hold; the rough
// bounds then pass nothing over and leave every point to the exact placing.
TEST(MapPixels, RoughBoundsOfAFrameFarOffPassNothingOver) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  const struct {
    const char* name;
    double easting, northing;
  } rows[] = {{"easting far below zero", -1.3e7, 4372534.37},
              {"northing far below zero", 413405.12, -5e8},
              {"easting beyond any field", 3e17, 4372534.37},
              {"northing beyond any field", 413405.12, 1e300},
              {"not a number", std::nan(""), 4372534.37}};
  for (const auto& row : rows) {
    UtmFrame frame;
    frame.zoneSet = true;
    frame.centreEasting = row.easting;
    frame.centreNorthing = row.northing;
    const RoughBounds bounds = roughBoundsFor(box, frame);
    // A default RoughBounds serves as the expected value: it is the state in which no limit has
    // been set, so equality means that nothing would be passed over.
    const RoughBounds none;
    EXPECT_EQ(bounds.minEasting, none.minEasting) << row.name;
    EXPECT_EQ(bounds.maxEasting, none.maxEasting) << row.name;
    EXPECT_EQ(bounds.minNorthing, none.minNorthing) << row.name;
    EXPECT_EQ(bounds.maxNorthing, none.maxNorthing) << row.name;
    EXPECT_EQ(bounds.minEastingKey, none.minEastingKey) << row.name;
    EXPECT_EQ(bounds.maxNorthingKey, none.maxNorthingKey) << row.name;
  }
}

// The property tested is one-sided. A rough test that says "outside" must agree with mapPixelFor,
// while a point it lets through may still turn out to be outside.
TEST(MapPixels, RoughPlacingNeverDropsAnInsidePoint) {
  const MapBox box = computeMapBox(5.25f, 39.5f);
  UtmFrame frame;
  frame.zoneSet = true;
  frame.centralMeridian = -75;
  frame.centreEasting = 413405.12;
  frame.centreNorthing = 4372534.37;
  frame.convergenceCos = std::cos(-0.0110f);
  frame.convergenceSin = std::sin(-0.0110f);
  const RoughBounds bounds = roughBoundsFor(box, frame);
  // Points on a fine grid across each edge of the box, a few metres either side.
  int outside = 0, inside = 0, beyond = 0, keyed = 0;
  for (int edge = 0; edge < 4; ++edge)
    for (long along = -1000000; along <= 1000000; along += 9973)
      for (long across = -500; across <= 500; across += 7) {
        // Everything here is in hundredths of a metre. The half width of 12978 m becomes 1297800,
        // across moves a point up to 5 m to either side of an edge, and along runs 10 km both ways
        // from the centre.
        const double w = box.halfWidthMetres * 100.0, h = box.halfHeightMetres * 100.0;
        // Edges 0 and 1 are the east and west sides, where across shifts the easting; edges 2 and
        // 3 are north and south, where it shifts the northing.
        const double de = edge < 2 ? (edge == 0 ? w : -w) + across : along;
        const double dn = edge < 2 ? along : (edge == 2 ? h : -h) + across;
        const auto hx = static_cast<std::uint64_t>(frame.centreEasting * 100 + de);
        const auto hy = static_cast<std::uint64_t>(frame.centreNorthing * 100 + dn);
        const bool rough = plainlyOutsideBox(box, frame, hx, hy);
        const bool exact = mapPixelFor(box, frame, hx / 100.0, hy / 100.0).inside;
        ASSERT_FALSE(rough && exact) << "edge " << edge << " at " << hx << ", " << hy;
        ASSERT_FALSE(beyondRoughBounds(bounds, hx, hy) && exact)
            << "edge " << edge << " at " << hx << ", " << hy;
        // The easting alone may pass a point over, whatever its northing reads.
        ASSERT_FALSE(eastingBeyondRoughBounds(bounds, hx) &&
                     (exact || mapPixelFor(box, frame, hx / 100.0, frame.centreNorthing).inside))
            << "edge " << edge << " at " << hx;
        // And so may either one's whole metres, read from the fields' text.
        char easting[16], northing[16];
        // Two decimals in twelve columns give the text form of a field: 413405.12 has six digits
        // before the point and 4372534.37 has seven, which are the digit counts passed to
        // metresKey below.
        std::snprintf(easting, sizeof easting, "%12.2f", hx / 100.0);
        std::snprintf(northing, sizeof northing, "%12.2f", hy / 100.0);
        const bool eastingBeyond =
            keyBeyond(metresKey<6>(easting), bounds.minEastingKey, bounds.maxEastingKey);
        const bool northingBeyond =
            keyBeyond(metresKey<7>(northing), bounds.minNorthingKey, bounds.maxNorthingKey);
        ASSERT_FALSE((eastingBeyond || northingBeyond) && exact)
            << "edge " << edge << " at " << easting << ", " << northing;
        // With the other coordinate at the frame's centre, a key that rejects on its own is tested
        // against the point most likely to be inside.
        ASSERT_FALSE(eastingBeyond &&
                     mapPixelFor(box, frame, hx / 100.0, frame.centreNorthing).inside)
            << "edge " << edge << " at " << easting;
        ASSERT_FALSE(northingBeyond &&
                     mapPixelFor(box, frame, frame.centreEasting, hy / 100.0).inside)
            << "edge " << edge << " at " << northing;
        // The four counters guard against an empty success: if no point were ever rejected, or
        // none were inside, the assertions above would hold without testing anything.
        keyed += eastingBeyond || northingBeyond;
        outside += rough;
        beyond += beyondRoughBounds(bounds, hx, hy);
        inside += exact;
      }
  EXPECT_GT(outside, 1000);  // the rough test does pass points over
  EXPECT_GT(beyond, 100);    // and so do the bounds, further out
  EXPECT_GT(keyed, 100);     // and their keys
  EXPECT_GT(inside, 1000);
}

// The two-letter tags get the counter right-aligned in three columns, of which the last three
// digits survive: 12 gives "st 12" and 1234 gives "rd234". Tags that already carry a route number
// stay as they are.
TEST(RunLabel, CounterTextCutToThreeCharacters) {
  const struct {
    const char* tag;
    int counter;
    const char* label;
  } rows[] = {{"st", 1, "st 1"},     {"st", 12, "st 12"},   {"rd", 123, "rd123"},
              {"rd", 1234, "rd234"}, {"I-095", 7, "I-095"}, {"cr012", 3, "cr012"}};
  for (const auto& row : rows) EXPECT_EQ(runLabel(row.tag, row.counter), row.label) << row.label;
}

// Y grows southwards, so a run whose last Y is smaller than its first is turned round. Streams
// then keep every second point and the end: six points from south to north give 5, 3, 1 and
// finally 0.
TEST(SegmentPoints, StreamHalvingAndReversal) {
  struct Row {
    const char* name;
    std::vector<int> ys;
    bool stream;
    std::vector<int> order;
  };
  const Row rows[] = {
      {"stream of 6", {1, 2, 3, 4, 5, 6}, true, {0, 2, 4, 5}},
      {"stream of 5", {1, 2, 3, 4, 5}, true, {0, 2, 4}},
      {"stream of 2", {1, 2}, true, {0, 1}},
      {"road north to south", {1, 5, 9}, false, {0, 1, 2}},
      {"road south to north", {9, 5, 1}, false, {2, 1, 0}},
      {"level road kept in order", {4, 2, 4}, false, {0, 1, 2}},
      {"stream of 6 south to north", {6, 5, 4, 3, 2, 1}, true, {5, 3, 1, 0}},
  };
  for (const Row& row : rows) {
    RunBuffer run;
    run.length = static_cast<int>(row.ys.size());
    // Only the Y values and the length are filled in, as the order asked for here depends on
    // nothing else in the run.
    for (std::size_t k = 0; k < row.ys.size(); ++k) run.y[k] = static_cast<std::int16_t>(row.ys[k]);
    EXPECT_EQ(segmentPointOrder(run, row.stream), row.order) << row.name;
  }
}

}  // namespace
