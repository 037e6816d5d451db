// vikomap render against the editor's own map page, an SVG read by a reference XML parser, and
// the MAPLIST of a 9-map grid read back by the editor's MAPLIST reader.
#include <cmath>
#include <cstdio>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "editor/core/map_drawing.h"
#include "editor/overlays/maplist.h"
#include "editor/core/viewport.h"
#include "map/map_codec.h"
#include "platform/png_reading.h"
#include "support/editor_harness.h"
#include "support/scratch_directory.h"
#include "vikomap/map_render.h"
#include "vikomap/map_summary.h"
#include "vikomap/whole_files.h"
#include "vikomap_run.h"

namespace {

// What only the editor's page shows: the status rows at the top (with their frames) and from
// row 39 on, the cursor sprite on the view centre and the ring around the current point.
bool editorOnly(int x, int y, ScreenPoint ring) {
  const auto near = [&](float cx, float cy, float reach) {
    return std::fabs(static_cast<float>(x) - cx) <= reach && std::fabs(static_cast<float>(y) - cy) <= reach;
  };
  return y < 4 * CellSize + 2 || y >= 38 * CellSize || near(320, 175, 16) || near(ring.x, ring.y, 14);
}

TEST(Render, DemoMapHasTheEditorsPixels) {
  ScratchDirectory scratch;
  const auto png = scratch.path() / "demo.png";
  const auto large = scratch.path() / "large.png";
  const std::string demo = samplePath("DEMO.MAP").string();
  ASSERT_EQ(runCommand({"render", demo, png.string()}).status, 0);
  ASSERT_EQ(runCommand({"render", demo, large.string(), "--size", "1280x700"}).status, 0);

  EditorHarness harness;
  harness.useMap(readWholeFile(demo));
  harness.run([](Editor& editor) { redrawMap(editor); });
  const Display& display = harness.platform->display;
  ShownIndexes page{};
  composeShownIndexes(display, page);
  const Editor& editor = *harness.editor;
  const int current = editor.state.selection.currentPoint;
  const ScreenPoint ring =
      mapToScreen(editor, editor.document.x[current], editor.document.y[current]);

  const PngPicture picture = readPng(png.string());
  const PngPicture twice = readPng(large.string());
  ASSERT_TRUE(picture.read && twice.read);
  ASSERT_EQ(picture.width, ScreenWidth);
  ASSERT_EQ(picture.height, ScreenHeight);
  ASSERT_EQ(twice.width, 2 * ScreenWidth);
  ASSERT_EQ(twice.height, 2 * ScreenHeight);
  int compared = 0, drawn = 0, differing = 0;
  for (int y = 0; y < ScreenHeight; ++y)
    for (int x = 0; x < ScreenWidth; ++x) {
      const Rgb mine = picture.at(x, y);
      EXPECT_EQ(twice.at(2 * x + 1, 2 * y + 1), mine);
      if (editorOnly(x, y, ring)) continue;
      ++compared;
      const int index = page[static_cast<std::size_t>(y) * ScreenWidth + x];
      if (index != 0) ++drawn;
      if (!(shownColour(display, index) == mine) && differing++ == 0)
        ADD_FAILURE() << "first differing pixel at " << x << "," << y;
    }
  EXPECT_EQ(differing, 0) << "of " << compared;
  EXPECT_GT(drawn, 1000);  // the page holds the map's lines, labels and boxes
}

TEST(Render, SvgReadsWithAReferenceParser) {
  if (std::system("python3 -c 'import xml.etree.ElementTree' 2>/dev/null") != 0)
    GTEST_SKIP() << "python3 with xml.etree is not installed";
  ScratchDirectory scratch;
  const auto svg = scratch.path() / "demo.svg";
  ASSERT_EQ(runCommand({"render", samplePath("DEMO.MAP").string(), svg.string(), "--size",
                        "640x480", "--track", samplePath("BAYTRIP.HST").string()})
                .status,
            0);
  const auto summary = scratch.path() / "summary.txt";
  const std::string command =
      "python3 -c 'import sys, xml.etree.ElementTree as E\n"
      "root = E.parse(sys.argv[1]).getroot()\n"
      "tags = [child.tag.split(\"}\")[1] for child in root]\n"
      "texts = sorted(child.text for child in root if child.text)\n"
      "print(root.tag, root.get(\"width\"), root.get(\"height\"), root.get(\"viewBox\"))\n"
      "print(tags.count(\"line\") > 10, tags.count(\"ellipse\") > 10, \"|\".join(texts))' '" +
      svg.string() + "' > '" + summary.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readWholeFile(summary),
            "{http://www.w3.org/2000/svg}svg 640 480 0 0 640 350\n"
            "True True HARBOR TOWN|MILLBROOK\n");
}

// A 9-map grid imported with its MAPLIST: the editor's reader finds each map's name, centre
// and range as the map's own header holds them; a second run replaces the entries.
TEST(Maplist, NineMapGridReadBackByTheEditor) {
  ScratchDirectory scratch;
  const auto geojson = scratch.path() / "mesh.geojson";
  const auto maplist = scratch.path() / "MAPLIST.USA";
  // Parallels every tenth of a degree across the whole grid, so that every map holds some.
  std::string mesh = R"({"type": "FeatureCollection", "features": [)";
  for (int k = 0; k <= 20; ++k)
    mesh += std::string(k > 0 ? "," : "") +
            R"({"type": "Feature", "properties": {}, "geometry": {"type": "LineString", )" +
            R"("coordinates": [[-78, )" + std::to_string(38 + k / 10.0) + "], [-74.5, " +
            std::to_string(38 + k / 10.0) + "]]}}";
  std::ofstream(geojson) << mesh << "]}";
  const std::vector<std::string> import = {
      "import", geojson.string(), "--centre", "38.94,-76.16", "--radius", "10", "--maps", "9",
      "--maplist", maplist.string(), "--out", (scratch.path() / "BAY.MAP").string()};
  for (int run = 0; run < 2; ++run) {
    const VikomapRun imported = runCommand(import);
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_THAT(imported.out, ::testing::HasSubstr("listed 9 maps in " + maplist.string()));
  }
  MaplistStore store;
  MaplistReading reading;
  std::istringstream lines(readWholeFile(maplist));
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    takeMaplistLine(reading, store, line);
  }
  ASSERT_EQ(store.maplistCount, 9);
  EXPECT_EQ(store.activeCount, 9);
  std::set<std::string> names;
  for (int k = 1; k <= store.maplistCount; ++k) {
    SCOPED_TRACE(store.listName[k]);
    names.insert(store.listName[k]);
    const LoadedMap map = loadMapFile(scratch.path() / store.listName[k]);
    const MapHeader& header = map.document->header;
    EXPECT_FLOAT_EQ(store.listLat[k], header.mapCentreLat);
    EXPECT_FLOAT_EQ(store.listLon[k], header.mapCentreLon);
    EXPECT_FLOAT_EQ(store.listRange[k], header.mapRange);
  }
  EXPECT_EQ(names, (std::set<std::string>{"BAYnw.MAP", "BAYnn.MAP", "BAYne.MAP", "BAYww.MAP",
                                          "BAYcc.MAP", "BAYee.MAP", "BAYsw.MAP", "BAYss.MAP",
                                          "BAYse.MAP"}));
}

}  // namespace
