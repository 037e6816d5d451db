// vikomap export: the demo map in each format read back with GDAL (lines and labelled points in
// the right place, with their properties), and the refusals that leave nothing behind.
#include <cmath>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "support/scratch_directory.h"
#include "vikomap/gdal_support.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;

namespace {

// Runs the export command on sample maps and opens the results again with GDAL, so that a second
// reader judges what was written. readBack folds the files of one case into a single ReadBack:
// counts, label texts and kinds add up over the files, while the first line's details come from
// the first line string met. The tests then compare that summary with fixed values of the demo
// map. One parametrised body serves the formats and another the refusals, so a new case is a new
// row in a table.
struct ReadBack {
  int lines = 0;
  int points = 0;
  std::string firstLineName;
  int firstLineColour = -1;
  double firstLon = 0, firstLat = 0;  // first position of the first line
  std::set<std::string> labelTexts;
  double harbourLon = 0, harbourLat = 0, harbourRange = 0;
  std::set<std::string> kinds;
};

// A field the layer does not define has index -1 and gives an empty string, so callers treat a
// missing field and an empty one alike and can try another name.
std::string fieldText(OGRFeature& record, const char* name) {
  const int index = record.GetFieldIndex(name);
  return index < 0 ? "" : record.GetFieldAsString(index);
}

// A file that does not open fails the test but does not end the read, so the counts then cover the
// remaining files only. The order of the files matters, because the first line string found
// supplies the name, colour and position.
ReadBack readBack(const std::vector<std::filesystem::path>& files) {
  startGdal();
  ReadBack back;
  for (const auto& file : files) {
    DatasetHandle dataset(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR));
    EXPECT_TRUE(dataset) << file;
    if (!dataset) continue;
    // Every layer is walked because formats differ in how they divide the data: GPX, for instance,
    // has separate layers for waypoints, routes and tracks.
    for (OGRLayer* layer : dataset->GetLayers()) {
      for (auto& record : *layer) {
        const OGRGeometry* geometry = record->GetGeometryRef();
        if (geometry == nullptr) continue;
        if (!fieldText(*record, "kind").empty()) back.kinds.insert(fieldText(*record, "kind"));
        // wkbFlatten drops the Z and M variants, so a line string with heights still equals
        // wkbLineString. Multi-part geometries match neither branch and are not counted.
        const auto type = wkbFlatten(geometry->getGeometryType());
        if (type == wkbLineString) {
          const auto* line = geometry->toLineString();
          if (back.lines++ == 0) {
            back.firstLineName = fieldText(*record, "name");
            const std::string colour = fieldText(*record, "colour");
            // std::stoi throws on an empty string, so a line without a colour is given -1 instead.
            back.firstLineColour = colour.empty() ? -1 : std::stoi(colour);
            back.firstLon = line->getX(0);
            back.firstLat = line->getY(0);
          }
        } else if (type == wkbPoint) {
          // GPX and KML keep a waypoint's text as its name.
          std::string text = fieldText(*record, "text");
          if (text.empty()) text = fieldText(*record, "name");
          if (text.empty()) continue;  // GPX route points
          // The count takes in repeated texts while the set merges them. Expecting 3 points and 3
          // texts therefore also rules out a label written twice.
          ++back.points;
          back.labelTexts.insert(text);
          if (text == "HARBOR TOWN") {
            back.harbourLon = geometry->toPoint()->getX();
            back.harbourLat = geometry->toPoint()->getY();
            const std::string range = fieldText(*record, "show_range");
            back.harbourRange = range.empty() ? 0 : std::stod(range);
          }
        }
      }
    }
  }
  return back;
}

struct FormatCase {
  const char* name;
  const char* out;
  std::vector<const char*> files;  // written beside OUT
  bool keepsColour;
};

// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// FormatCase; failures then show the case by its name.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class ExportOfDemo : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ExportOfDemo, GivesLinesAndLabelledPointsInPlace) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / GetParam().out;
  const VikomapRun run = runCommand({"export", samplePath("DEMO.MAP").string(), out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "wrote " + out.string() + ": 6 features, 3 labels\n");
  std::set<std::string> expectedNames;
  std::vector<std::filesystem::path> files;
  for (const char* name : GetParam().files) {
    expectedNames.insert(name);
    files.push_back(scratch.path() / name);
  }
  // Only the files themselves: no temporary names left behind.
  std::set<std::string> mainFiles;
  // A Shapefile brings companion files with it, and these four endings are left out of the
  // comparison. Comparing the rest as whole sets catches a missing labels file as well as an extra
  // one.
  for (const std::string& name : directoryNames(scratch.path()))
    if (name.find(".shx") == std::string::npos && name.find(".dbf") == std::string::npos &&
        name.find(".prj") == std::string::npos && name.find(".cpg") == std::string::npos)
      mainFiles.insert(name);
  EXPECT_EQ(mainFiles, expectedNames);

  const ReadBack back = readBack(files);
  EXPECT_EQ(back.lines, 6);
  EXPECT_EQ(back.points, 3);
  EXPECT_EQ(back.labelTexts, (std::set<std::string>{"HARBOR TOWN", "MILLBROOK", "NORTH POINT"}));
  // DEMO.MAP: Bay shore begins at (900, 80) from the origin 39.5 N 77 W at 900 per degree,
  // written exactly.
  EXPECT_NEAR(back.firstLon, -76.0, 1e-9);
  // Rows count southward from the origin, so Y is subtracted: 80 / 900 is 0.0889 degrees, which
  // gives 39.4111 N. For X, 900 / 900 is one degree east of 77 W.
  EXPECT_NEAR(back.firstLat, 39.5 - 80.0 / 900, 1e-9);
  EXPECT_NEAR(back.harbourLon, -76.16, 1e-6);
  EXPECT_NEAR(back.harbourLat, 38.9444, 1e-6);
  // The KML and GPX rows set keepsColour to false, so for them only counts, texts and positions
  // are checked.
  if (GetParam().keepsColour) {
    EXPECT_EQ(back.firstLineName, "Bay shore");
    EXPECT_EQ(back.firstLineColour, 11);
    EXPECT_EQ(back.harbourRange, 32);
  }
}

// Where a format needs two files, the one with the lines stands first and the labels follow under
// the same stem with _labels added. The lambda turns each name into part of the test's name, so
// names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Formats, ExportOfDemo,
    ::testing::Values(FormatCase{"GeoJson", "demo.geojson", {"demo.geojson"}, true},
                      FormatCase{"GeoPackage", "demo.gpkg", {"demo.gpkg"}, true},
                      FormatCase{"Shapefile", "demo.shp", {"demo.shp", "demo_labels.shp"}, true},
                      FormatCase{"FlatGeobuf", "demo.fgb", {"demo.fgb", "demo_labels.fgb"}, true},
                      FormatCase{"Kml", "demo.kml", {"demo.kml"}, false},
                      FormatCase{"Gpx", "demo.gpx", {"demo.gpx"}, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Export, GeoJsonIsOneCollectionWithKinds) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "demo.json";
  ASSERT_EQ(runCommand({"export", samplePath("DEMOC.MAP").string(), out.string()}).status, 0);
  EXPECT_EQ(readBack({out}).kinds, (std::set<std::string>{"feature", "label"}));
}

// The ending .data names no format, so only --format can have chosen the writer. GPKG is GDAL's
// own short name for the GeoPackage driver.
TEST(Export, FormatOptionOverridesTheExtension) {
  ScratchDirectory scratch;
  const auto out = scratch.path() / "demo.data";
  const VikomapRun run =
      runCommand({"export", samplePath("DEMO.MAP").string(), out.string(), "--format", "GPKG"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(readBack({out}).lines, 6);
}

struct ExportRefusal {
  const char* name;
  std::vector<std::string> arguments;  // after "export"; OUT stands for a file in the scratch
  const char* error;
};

void PrintTo(const ExportRefusal& c, std::ostream* out) { *out << c.name; }

class ExportRefuses : public ::testing::TestWithParam<ExportRefusal> {};

TEST_P(ExportRefuses, WithOneLineAndWritesNothing) {
  ScratchDirectory scratch;
  std::vector<std::string> arguments = {"export"};
  for (std::string argument : GetParam().arguments) {
    if (argument.rfind("OUT", 0) == 0) argument = (scratch.path() / argument.substr(3)).string();
    arguments.push_back(argument);
  }
  expectRefusal(arguments, GetParam().error, scratch.path());
}

// UnknownDriver keeps a file ending that would be accepted by itself, so its refusal shows that
// --format is checked even when the name would do.
INSTANTIATE_TEST_SUITE_P(
    BadInput, ExportRefuses,
    ::testing::Values(
        ExportRefusal{"UnknownExtension", {samplePath("DEMO.MAP").string(), "OUT/demo.xyz"},
                      "cannot tell the format from the name demo.xyz"},
        ExportRefusal{"UnknownDriver",
                      {samplePath("DEMO.MAP").string(), "OUT/demo.geojson", "--format", "Nope"},
                      "no GDAL driver \"Nope\" that writes vector files"},
        ExportRefusal{"NotAMap", {samplePath("README.md").string(), "OUT/demo.geojson"},
                      "is not a map file"},
        ExportRefusal{"NoSuchDirectory", {samplePath("DEMO.MAP").string(), "OUT/none/d.geojson"},
                      "cannot write"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
