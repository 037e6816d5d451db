/*
 * Checks map rounding, the conversion between degrees and map pixels, and edits to a map's list of
 * slots. A document keeps its features in one flat list counted from 1: a slot with x = 0 is a
 * marker whose y holds the feature's number, and the slots after it are that feature's points.
 * Names sit in a second list in marker order, so adding a marker has to shift the names too. Most
 * editing tests compare all used slots afterwards, so a neighbour moved by mistake fails as well.
 */
#include "map/map_document.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct RoundCase {
  const char* name;
  float value;
  float rounded;
};

TEST(MapDocument, RoundHalfEven) {
  // 2.5, 3.5 and .5 are exact in a 32-bit float, so these rows are true ties; 2.49 and 2.51 must
  // go to the nearer whole number.
  const RoundCase cases[] = {
      {"half to even below", 2.5f, 2},   {"half to even above", 3.5f, 4},
      {"negative half", -2.5f, -2},      {"negative half odd", -3.5f, -4},
      {"half of zero", .5f, 0},          {"minus half", -.5f, 0},
      {"below half", 2.49f, 2},          {"above half", 2.51f, 3},
      {"negative above half", -2.51f, -3}, {"whole", 7, 7},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(roundHalfEven(c.value), c.rounded);
  }
}

MapHeader header(float originLat, float originLon, float pixelsPerDegree) {
  MapHeader h;
  h.originLat = originLat;
  h.originLon = originLon;
  h.pixelsPerDegree = pixelsPerDegree;
  return h;
}

struct PixelCase {
  const char* name;
  MapHeader header;
  float lat, lon;
  int x, y;
};

TEST(MapDocument, ToMapPixelAndBack) {
  // Longitude counts westward and y grows southward: with the origin at 39, 77 and 4 pixels per
  // degree, 38.75, 76.75 gives x = (77 - 76.75) x 4 = 1 and y = (39 - 38.75) x 4 = 1. The last row
  // would reach 20 x 3600 = 72000 and is held at 32767.
  const PixelCase cases[] = {
      {"origin itself", header(39.5f, 77, 900), 39.5f, 77, 0, 0},
      {"one pixel east and south", header(39, 77, 4), 38.75f, 76.75f, 1, 1},
      {"half degree west at 240", header(39, 77, 240), 39, 77.5f, -120, 0},
      {"map centre of a new map", header(39.5f, 77, 900), 39.5f - 500.0f / 900, 77 - 756.0f / 900,
       756, 500},
      {"half pixel to even", header(0, 0, 2), -1.25f, -1.25f, 2, 2},
      {"half pixel up to even", header(0, 0, 2), -1.75f, -1.75f, 4, 4},
      {"negative half pixel to even", header(0, 0, 2), 1.25f, 1.25f, -2, -2},
      {"beyond 16 bits stays at the end", header(0, 0, 3600), -20, -20, 32767, 32767},
  };
  for (const PixelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MapPixel pixel = toMapPixel(c.header, c.lat, c.lon);
    EXPECT_EQ(pixel.x, c.x);
    EXPECT_EQ(pixel.y, c.y);
    // A pixel held at the limit has lost its place: 32767 / 3600 is about 9.1 degrees, not 20, so
    // it can't be turned back.
    if (c.x != 32767) {
      // Back to degrees within the half pixel the rounding may have moved it.
      const LatLon place = toLatLon(c.header, c.x, c.y);
      const float halfPixel = 0.5f / c.header.pixelsPerDegree + 1e-4f;
      EXPECT_NEAR(place.lat, c.lat, halfPixel);
      EXPECT_NEAR(place.lon, c.lon, halfPixel);
    }
  }
  // The limit applies to the rounded value: 32767.4 becomes 32767 and fits, 32767.6 becomes 32768
  // and does not.
  EXPECT_TRUE(fitsMapPixel(32767.4f));
  EXPECT_FALSE(fitsMapPixel(32767.6f));
  EXPECT_TRUE(fitsMapPixel(-32768));
  EXPECT_FALSE(fitsMapPixel(-32769));
}

TEST(MapDocument, ConvertPointKeepsThePlace) {
  const MapHeader from = header(39.5f, 77, 900);
  struct Case {
    const char* name;
    MapHeader to;
    int x, y, x2, y2;
  };
  const Case cases[] = {
      {"same map", from, 756, 500, 756, 500},
      {"half the scale", header(39.5f, 77, 450), 757, 501, 378, 250},  // 378.5 and 250.5 to even
      {"origin one degree west and north", header(40.5f, 78, 900), 10, 20, 910, 920},
      // The factor 135 / 900 is taken first, as a 32-bit float just above 0.15: 28.5 and 52.5
      // come out a little above the half and round up.
      {"factor first", header(39.5f, 77, 135), 190, 350, 29, 53},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MapPosition p = convertPoint(conversionBetween(from, c.to), c.x, c.y);
    // The converted position keeps its fraction until here: 757 at half the scale is 378.5 and
    // gives 378.
    EXPECT_EQ(toPixelValue(p.x), c.x2);
    EXPECT_EQ(toPixelValue(p.y), c.y2);
  }
}

// A map as VELDOR sets it up: one EndMarker slot owning the end text.
std::unique_ptr<MapDocument> newMap() {
  auto document = std::make_unique<MapDocument>();
  // The cleared slot 1 stays at 0, 0, which is what the EndMarker of a new map looks like.
  clearDocument(*document);
  document->pointCount = 1;
  document->featureNameCount = 1;
  document->featureNames[1] = "Labels begin here";
  return document;
}

std::vector<std::pair<int, int>> slots(const MapDocument& document) {
  std::vector<std::pair<int, int>> result;
  for (int n = 1; n <= document.pointCount; ++n) result.emplace_back(document.x[n], document.y[n]);
  return result;
}

using Slots = std::vector<std::pair<int, int>>;

TEST(MapDocument, NewFeatureOnANewMap) {
  auto document = newMap();
  // The new marker takes the EndMarker's slot, its point and a fresh EndMarker follow, and the
  // result is the slot of that point. The name likewise goes in before the end text, which moves
  // up by one.
  EXPECT_EQ(addNewFeature(*document, 12, "ROUTE 40", 100, 200), 2);
  EXPECT_EQ(slots(*document), (Slots{{0, 12}, {100, 200}, {0, 0}}));
  EXPECT_EQ(document->featureNameCount, 2);
  EXPECT_EQ(document->featureNames[1], "ROUTE 40");
  EXPECT_EQ(document->featureNames[2], "Labels begin here");

  ASSERT_TRUE(insertSlotAfter(*document, 2, 110, 205));
  EXPECT_EQ(addNewFeature(*document, 4, "B", 5, 6), 5);
  EXPECT_EQ(slots(*document), (Slots{{0, 12}, {100, 200}, {110, 205}, {0, 4}, {5, 6}, {0, 0}}));
  EXPECT_EQ(document->featureNames[2], "B");
  EXPECT_EQ(document->featureNames[3], "Labels begin here");

  EXPECT_TRUE(isMarker(*document, 4));
  EXPECT_FALSE(isMarker(*document, 3));
  // A slot belongs to the last marker at or before it, so the EndMarker in slot 6 counts as
  // feature 3, whose name is the end text.
  const int features[] = {1, 1, 1, 2, 2, 3};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(featureOf(*document, n), features[n - 1]) << n;
}

TEST(MapDocument, InsertAndDeleteMoveLaterSlots) {
  auto document = newMap();
  ASSERT_TRUE(insertSlotAfter(*document, 0, 0, 3));    // a FeatureStart before the EndMarker
  ASSERT_TRUE(insertSlotAfter(*document, 1, 10, 20));
  ASSERT_TRUE(insertSlotAfter(*document, 1, 5, 6));
  EXPECT_EQ(slots(*document), (Slots{{0, 3}, {5, 6}, {10, 20}, {0, 0}}));
  EXPECT_FALSE(insertSlotAfter(*document, 5, 1, 1));   // past the used slots
  deleteSlot(*document, 2);
  EXPECT_EQ(slots(*document), (Slots{{0, 3}, {10, 20}, {0, 0}}));
  EXPECT_EQ(document->x[4], 0);                         // the vacated slot is cleared
  deleteSlot(*document, 9);                             // not a used slot: nothing happens
  EXPECT_EQ(document->pointCount, 3);
}

TEST(MapDocument, FullStoresRefuseAndLeaveTheDocumentUnchanged) {
  auto document = newMap();
  document->pointCount = MaxPointSlots;
  EXPECT_FALSE(insertSlotAfter(*document, 1, 7, 7));
  EXPECT_EQ(document->pointCount, MaxPointSlots);

  document->pointCount = MaxPointSlots - 1;  // room for one slot, a Feature needs two
  EXPECT_EQ(addNewFeature(*document, 1, "A", 7, 7), 0);
  EXPECT_EQ(document->pointCount, MaxPointSlots - 1);
  EXPECT_EQ(document->featureNameCount, 1);

  auto named = newMap();
  // Here the slots have room and the name list is full; y of slot 1 still being 0 shows that the
  // EndMarker was not overwritten before the refusal.
  named->featureNameCount = MaxFeatureNames;
  EXPECT_EQ(addNewFeature(*named, 1, "A", 7, 7), 0);
  EXPECT_EQ(named->pointCount, 1);
  EXPECT_EQ(named->y[1], 0);
}

TEST(MapDocument, NewFeatureNeverOverwritesAPoint) {
  // A file that ended inside a Feature leaves a MapPoint in the last slot.
  auto document = newMap();
  document->x[1] = 0;
  document->y[1] = 2;
  document->x[2] = 30;
  document->y[2] = 40;
  document->pointCount = 2;
  document->featureNames[1] = "OPEN";
  // With no EndMarker to take over, the new marker goes in slot 3 after the last point, which puts
  // its first point in slot 4.
  EXPECT_EQ(addNewFeature(*document, 5, "NEXT", 50, 60), 4);
  EXPECT_EQ(slots(*document), (Slots{{0, 2}, {30, 40}, {0, 5}, {50, 60}, {0, 0}}));
  EXPECT_EQ(document->featureNames[1], "OPEN");
  EXPECT_EQ(document->featureNames[2], "NEXT");

  auto empty = std::make_unique<MapDocument>();
  EXPECT_EQ(addNewFeature(*empty, 5, "FIRST", 1, 1), 2);
  EXPECT_EQ(slots(*empty), (Slots{{0, 5}, {1, 1}, {0, 0}}));
  EXPECT_EQ(addNewFeature(*empty, 5, "ZERO", 0, 1), 0);  // X = 0 is no point
}

}  // namespace
