// vikomap import across the globe and in the map's character set: east of 100 degrees, across the
// antimeridian, a box past a pole, a centre given longitude first, a grid with empty boxes,
// labels and names with accents, and the three encodings of the map file.
#include <fstream>
#include <ostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "map/map_codec.h"
#include "support/file_bytes.h"
#include "support/scratch_directory.h"
#include "vikomap/map_features.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A GeoJSON of the given features ("{...}" each) in the scratch directory.
std::string writeGeoJson(const ScratchDirectory& scratch, const std::vector<std::string>& features) {
  // The name is fixed, so a second call with the same directory replaces the first file.
  const auto path = scratch.path() / "source.geojson";
  std::ofstream file(path);
  file << "{\"type\":\"FeatureCollection\",\"features\":[";
  for (std::size_t k = 0; k < features.size(); ++k) file << (k ? "," : "") << features[k];
  file << "]}";
  return path.string();
}

// `name` goes into the JSON unescaped, so it must not hold a double quote or a backslash;
// `coordinates` is a JSON array of longitude, latitude pairs, the opposite order to --centre.
std::string line(const std::string& name, const std::string& coordinates) {
  return "{\"type\":\"Feature\",\"properties\":{\"name\":\"" + name +
         "\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":" + coordinates + "}}";
}

// The property is `text` where line() has `name`: with --label text these points become the map's
// labels and are not counted among its features.
std::string place(const std::string& text, const std::string& coordinates) {
  return "{\"type\":\"Feature\",\"properties\":{\"text\":\"" + text +
         "\"},\"geometry\":{\"type\":\"Point\",\"coordinates\":" + coordinates + "}}";
}

TEST(Geography, ABoxAcrossTheAntimeridianTakesTheDataOnBothSides) {
  ScratchDirectory scratch;
  const std::string source = writeGeoJson(
      scratch, {line("west of it", "[[179.9,-17.0],[179.95,-17.02]]"),
                line("east of it", "[[-179.95,-17.0],[-179.9,-17.02]]"),
                line("across it", "[[179.98,-16.9],[-179.98,-16.92]]"),
                place("Taveuni", "[-179.92,-16.98]")});
  const auto out = scratch.path() / "FIJI.MAP";
  const VikomapRun run = runCommand({"import", source, "--centre", "-17,180", "--radius", "10",
                                     "--label", "text", "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = readMap(out);
  const std::vector<MapFeature> features = mapFeatures(*document);
  ASSERT_EQ(features.size(), 3u);
  // Past 180 degrees the pixels go on eastwards, as the longitudes do; a line that crosses the
  // antimeridian goes the short way, whole.
  const MapHeader& header = document->header;
  // The second line begins at -179.95, which the map carries on as -179.95 + 360 = 180.05; without
  // that step its pixels would fall far to the west of the first line's.
  EXPECT_EQ(features[1].points[0].x, pixelOf(header, 180.05, -17.0).x);
  EXPECT_GT(features[1].points[0].x, features[0].points[1].x);
  // Still two points: the line was not split at 180 degrees, and index 1 below exists. Its far
  // end, -179.98, is expected at -179.98 + 360 = 180.02.
  ASSERT_EQ(features[2].points.size(), 2u);
  EXPECT_EQ(features[2].points[0].x, pixelOf(header, 179.98, -16.9).x);
  EXPECT_EQ(features[2].points[1].x, pixelOf(header, 180.02, -16.92).x);
  ASSERT_EQ(document->labelCount, 1);
  // Labels count from 1, and the map keeps longitudes positive to the west: -179.92 + 360 = 180.08
  // east is stored as -180.08.
  EXPECT_FLOAT_EQ(document->labelLon[1], -180.08f);
}

TEST(Geography, EastOfOneHundredDegreesTheHeaderHasItsLongitudes) {
  ScratchDirectory scratch;
  const std::string source = writeGeoJson(scratch, {line("Orchard", "[[103.8,1.3],[103.85,1.32]]")});
  const auto maps = scratch.path() / "maps";
  std::filesystem::create_directory(maps);
  const auto out = maps / "SING.MAP";
  const std::vector<std::string> arguments = {"import", source, "--centre", "1.35,103.8",
                                              "--radius", "5", "--out", out.string()};
  const VikomapRun run = runCommand(arguments);
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = readMap(out);
  EXPECT_FLOAT_EQ(document->header.mapCentreLon, -103.8f);
  EXPECT_EQ(mapFeatures(*document).size(), 1u);
  // The converter's fixed-width header has no room for such a longitude.
  std::vector<std::string> fixed = arguments;
  fixed.insert(fixed.end(), {"--encoding", "fixed"});
  // Takes the first run's map away, so that the directory handed to expectRefusal does not already
  // hold it when the refused run starts.
  std::filesystem::remove(out);
  expectRefusal(fixed, "does not fit the fixed-width lines", maps);
}

// `said` must be in the error text and `notSaid` must not; a row with nothing to forbid gives a
// filler such as `not-said`.
struct RefusalCase {
  const char* name;
  std::string centre;
  std::string radius;
  std::string maps;
  const char* said;
  const char* notSaid;
};

// GoogleTest finds this by the argument's type and prints the row's name when a test fails, in
// place of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class GeographyRefuses : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(GeographyRefuses, InOneLine) {
  ScratchDirectory scratch;
  const std::string source = writeGeoJson(scratch, {line("Spree", "[[13.4,52.5],[13.45,52.52]]")});
  const auto maps = scratch.path() / "maps";
  std::filesystem::create_directory(maps);
  const std::vector<std::string> arguments = {
      "import", source, "--centre", GetParam().centre, "--radius", GetParam().radius,
      "--maps", GetParam().maps, "--out", (maps / "OUT.MAP").string()};
  expectRefusal(arguments, GetParam().said, maps);
  EXPECT_THAT(runCommand(arguments).err, Not(HasSubstr(GetParam().notSaid)));
}

// The source is one line near latitude 52.5, longitude 13.4. The pole cases are refused for the
// reach of the box, though their centres, 79 and 75, are proper latitudes; in the grid the message
// names a single map, OUTnw.MAP. The centre 13.4,52.5 has the source's numbers in the wrong order
// and is told so; 40,-100 gets no such hint, for turned round it would ask for latitude -100.
INSTANTIATE_TEST_SUITE_P(
    Boxes, GeographyRefuses,
    ::testing::Values(
        RefusalCase{"PastTheNorthPole", "79,10", "900", "1",
                    "OUT.MAP reaches latitude 94.75, past the north pole", "LAT of"},
        RefusalCase{"PastThePoleInAGrid", "75,10", "300", "9",
                    "OUTnw.MAP reaches latitude 90.25, past the north pole", "LAT of"},
        RefusalCase{"SwappedCentre", "13.4,52.5", "5", "1",
                    "OUT.MAP: not written; the sources lie around 52.5,13.4",
                    "not-said"},
        RefusalCase{"NotSwapped", "40,-100", "5", "1",
                    "nothing from the sources falls inside the box of", "did you mean"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Geography, ASwappedCentreIsSaidWithTheOneToGive) {
  ScratchDirectory scratch;
  const std::string source = writeGeoJson(scratch, {line("Spree", "[[13.4,52.5],[13.45,52.52]]")});
  const VikomapRun run = runCommand({"import", source, "--centre", "13.4, 52.5", "--radius", "5",
                                     "--out", (scratch.path() / "OUT.MAP").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("did you mean --centre 52.5,13.4 (latitude first)?"));
}

TEST(Geography, AGridWithEmptyBoxesWritesTheOthersAndNamesTheEmptyOnes) {
  ScratchDirectory scratch;
  // The four maps lie around 39.5,-76.5. The line has latitudes from 39.6 up and longitudes up to
  // -76.6, north and west of that point, so only the northwest box has data.
  const std::string source = writeGeoJson(scratch, {line("corner", "[[-76.62,39.6],[-76.6,39.61]]")});
  const auto maps = scratch.path() / "maps";
  std::filesystem::create_directory(maps);
  const auto out = maps / "EAST.MAP";
  const VikomapRun run = runCommand({"import", source, "--centre", "39.5,-76.5", "--radius", "5",
                                     "--maps", "4", "--out", out.string()});
  // Empty boxes are no failure when another map of the grid is written: they cost a warning, and
  // the status stays 0.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(directoryNames(maps), std::set<std::string>{"EASTnw.MAP"});
  EXPECT_THAT(run.out, HasSubstr("wrote " + (maps / "EASTnw.MAP").string()));
  // The whole of standard error is compared: one warning line for the three boxes together, not
  // one each, in the order ne, sw, se.
  EXPECT_EQ(run.err, "vikomap: warning: nothing from the sources falls inside the box of " +
                         (maps / "EASTne.MAP").string() + ", " + (maps / "EASTsw.MAP").string() +
                         ", " + (maps / "EASTse.MAP").string() + ": not written\n");
}

TEST(Characters, LabelsAndNamesTakeTheMapsCodePage) {
  ScratchDirectory scratch;
  std::string long_text;
  // Each of these characters is two bytes in UTF-8 but one in the map's code page. The text has to
  // be converted first and cut to 255 bytes afterwards; cutting the UTF-8 at 255 bytes would leave
  // only 127 characters.
  for (int k = 0; k < 300; ++k) long_text += "\u00e9";
  const std::string source = writeGeoJson(
      scratch,
      {line("Rue de l'\u00c9glise, Nord", "[[-76.55,39.5],[-76.5,39.52]]"),
       place("S\u00e3o Tom\u00e9", "[-76.5,39.5]"), place("Z\u00fcrich", "[-76.51,39.5]"),
       place("\u0152uvre \u2013 \u201cmain\u201d", "[-76.52,39.5]"),
       place("\u0141\u00f3d\u017a", "[-76.53,39.5]"), place("e\u0301te\u0301", "[-76.54,39.5]"),
       place("\u6771\u4eac", "[-76.55,39.5]"), place(long_text, "[-76.56,39.5]")});
  const auto out = scratch.path() / "ACCENT.MAP";
  const VikomapRun run = runCommand({"import", source, "--centre", "39.5,-76.5", "--radius", "5",
                                     "--label", "text", "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = readMap(out);
  EXPECT_EQ(document->featureNames[1], "Rue de l'\x90glise, Nord");
  // In the texts expected below, é is in the code page as 0x82, while ã is not and turns into a
  // plain a; Œ becomes two letters; an e followed by a combining accent loses the accent; each of
  // the two Japanese characters becomes one question mark. The literal with \xa2 is split because
  // a hex escape takes in all the hex digits that follow, and the d would be one.
  std::vector<std::string> texts;
  for (int k = 1; k <= document->labelCount; ++k) texts.push_back(document->labelText[k]);
  // Code page 437 where it has the character, the plain letters where not; a cut after a
  // whole character.
  EXPECT_EQ(texts, (std::vector<std::string>{"Sao Tom\x82", "Z\x81rich", "OEuvre - \"main\"",
                                             "L\xa2" "dz", "ete", "??",
                                             std::string(255, '\x82')}));
  // The export gives the characters back as UTF-8.
  const auto exported = scratch.path() / "accent.geojson";
  ASSERT_EQ(runCommand({"export", out.string(), exported.string()}).status, 0);
  const std::string json = readFileBytes(exported);
  // What the code page lacks is lost for good: é comes back, but ã was stored as a plain a and
  // stays one.
  EXPECT_THAT(json, HasSubstr("\"Sao Tom\u00e9\""));
  EXPECT_THAT(json, HasSubstr("\"Rue de l'\u00c9glise, Nord\""));
}

// What may differ between the encodings: the format line, and for `fixed` the name, of which only
// the first six characters are kept.
struct EncodingCase {
  const char* encoding;
  const char* formatLine;
  const char* firstName;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.encoding; }

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(Encodings, HoldTheSameMap) {
  ScratchDirectory scratch;
  const std::string source =
      writeGeoJson(scratch, {line("Harbour Road", "[[-76.55,39.5],[-76.5,39.52],[-76.45,39.46]]"),
                             place("Mill", "[-76.5,39.5]")});
  std::vector<std::vector<MapPixel>> points;
  // Each encoding is measured against an ascii map of the same source: points[0] comes from the
  // ascii pass, points[1] from the encoding under test.
  for (const char* encoding : {"ascii", GetParam().encoding}) {
    const auto out = scratch.path() / (std::string(encoding) + ".MAP");
    const VikomapRun run = runCommand({"import", source, "--centre", "39.5,-76.5", "--radius", "5",
                                       "--label", "text", "--encoding", encoding, "--out",
                                       out.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto document = readMap(out);
    points.push_back(mapFeatures(*document).at(0).points);
    if (encoding == std::string("ascii")) continue;
    EXPECT_EQ(document->header.formatLine, GetParam().formatLine);
    EXPECT_EQ(document->featureNames[1], GetParam().firstName);
    EXPECT_EQ(document->labelCount, 1);
  }
  ASSERT_EQ(points[0].size(), points[1].size());
  for (std::size_t k = 0; k < points[0].size(); ++k) {
    EXPECT_EQ(points[1][k].x, points[0][k].x);
    EXPECT_EQ(points[1][k].y, points[0][k].y);
  }
}

// A last label line whose longitude reads as 0 would be taken for a blank line's: the file goes
// on with an empty line, and the label reads back.
TEST_P(Encodings, KeepALastLabelOnTheMeridianOfGreenwich) {
  ScratchDirectory scratch;
  // The point lies exactly on longitude 0, and as the only label it is also the last; the line
  // across the meridian gives the map a feature.
  const std::string source =
      writeGeoJson(scratch, {line("Quay", "[[-0.05,51.48],[0.05,51.49]]"), place("Mill", "[0,51.48]")});
  const auto out = scratch.path() / "GREENW.MAP";
  const VikomapRun run = runCommand({"import", source, "--centre", "51.48,0.01", "--radius", "5",
                                     "--label", "text", "--encoding", GetParam().encoding,
                                     "--out", out.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = readMap(out);
  ASSERT_EQ(document->labelCount, 1);
  EXPECT_EQ(document->labelText[1], "Mill");
  EXPECT_EQ(document->labelLon[1], 0);
}

INSTANTIATE_TEST_SUITE_P(MapFile, Encodings,
                         ::testing::Values(EncodingCase{"ascii", "ASCII", "Harbour Road"},
                                           EncodingCase{"compressed", "Compressed", "Harbour Road"},
                                           EncodingCase{"fixed", "*fixed.da", "Harbou"}),
                         [](const auto& row) { return std::string(row.param.encoding); });

}  // namespace
