// vikomap's command line as a shell user meets it: pipes, exit statuses, the new options and
// their refusals, one row a command line (status, first lines of standard output and error);
// the help pages; the outputs GIS tools expect.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ogrsf_frmts.h>

#include "support/scratch_directory.h"
#include "vikomap/gdal_support.h"
#include "vikomap/whole_files.h"
#include "vikomap_run.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Two roads and a town near Harbor Town, with the road names in a field of their own.
constexpr const char* Roads = R"({"type": "FeatureCollection", "features": [
{"type": "Feature", "properties": {"road": "Route 9", "kind": "main"},
 "geometry": {"type": "LineString", "coordinates": [[-76.25, 38.92], [-76.1, 38.97], [-76.02, 38.98]]}},
{"type": "Feature", "properties": {"road": "Mill Lane", "kind": "minor"},
 "geometry": {"type": "LineString", "coordinates": [[-76.2, 38.90], [-76.18, 38.99]]}},
{"type": "Feature", "properties": {"town": "Easton"},
 "geometry": {"type": "Point", "coordinates": [-76.1, 38.95]}}]})";

// A status of -1 means that the shell did not exit by itself, for example because a signal ended
// it; real exit statuses run from 0 to 255, so the two cannot be confused.
struct ShellRun {
  int status = -1;
  std::string out, err;  // first lines
};

// A missing or empty file gives an empty string, since a failed getline leaves `line` empty; the
// newline is not part of the result.
std::string firstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// `command` run by sh in `directory`, with the built vikomap first on the PATH.
ShellRun shell(const std::filesystem::path& directory, const std::string& command) {
  // The rows call plain `vikomap`; with the binary's own directory first on the PATH, that name
  // finds the build under test and not an installed one.
  const std::string bin = std::filesystem::path(VIKOMAP_BINARY).parent_path().string();
  // The redirections stand outside the quoted command, so they collect the output of a whole pipe,
  // and as they follow the cd, .out and .err land in `directory`. With /dev/null as standard
  // input, a command that reads it unfed meets the end at once instead of waiting. A single quote
  // in `directory` or `command` would end the quoting early.
  const std::string line = "cd '" + directory.string() + "' && PATH='" + bin + "':\"$PATH\" sh -c '" +
                           command + "' > .out 2> .err < /dev/null";
  ShellRun run;
  // system() returns a wait status, which has to be unpacked to get the exit status. For a pipe
  // the shell reports the last program: in the rows ending in `| head -1` the status checked is
  // head's.
  const int raw = std::system(line.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = firstLine(directory / ".out");
  run.err = firstLine(directory / ".err");
  return run;
}

// An empty `out` puts no demand on standard output, as any text starts with the empty one; an
// empty `err` does demand silence, by a check of its own in the test.
struct CommandRow {
  const char* command;  // single quotes are not allowed inside
  int status;
  const char* out;      // the first line of standard output starts with this
  const char* err;      // and the first line of standard error
};

constexpr CommandRow Rows[] = {
    {"vikomap --version", 0, "vikomap 2.3", ""},
    {"vikomap infoo DEMO.MAP", 2, "", "vikomap: unknown command \"infoo\""},
    {"vikomap info", 2, "", "vikomap: MAP is required"},
    {"vikomap info DEMO.MAP --bogus", 2, "", "vikomap: The following argument was not expected: --bogus"},
    {"vikomap info NOPE.MAP", 1, "", "vikomap: cannot open NOPE.MAP"},
    {"vikomap info DEMO.MAP --json", 0,
     "{\"map\": \"DEMO.MAP\", \"warning\": null, \"encoding\": \"ASCII\", \"origin\": {\"lat\": 39.5, "
     "\"lon\": -77}", ""},
    {"vikomap info . NEARBY.MAP", 0, "MAP             ENCODING   CENTRE", ""},
    {"vikomap info - < DEMO.MAP", 0, "map             -", ""},
    {"vikomap export DEMO.MAP - -f GeoJSON", 0, "{", "wrote -: 6 features, 3 labels"},
    {"vikomap export DEMO.MAP /vsistdout/ --format KML", 0, "<?xml version=\"1.0\"", "wrote /vsistdout/"},
    {"vikomap export DEMO.MAP -", 1, "", "vikomap: cannot tell the format from the name -"},
    {"vikomap export DEMO.MAP - -f \"ESRI Shapefile\"", 1, "",
     "vikomap: a ESRI Shapefile export is several files"},
    // A map through a GIS format and back, in one pipe.
    {"vikomap export DEMO.MAP - -f GeoJSON | vikomap import - --center 38.94,-76.16 --radius 10 "
     "--color \"name=Route 40:yellow\" --label text --out - | head -1",
     0, "39.115,", "wrote -: 6 features, 3 labels"},
    {"cat roads.geojson | vikomap import /vsistdin/ --centre 38.94,-76.16 --radius 10 --name kind "
     "--out - -q | grep -a -o main | head -1",
     0, "main", "wrote -: 2 features in 8 of 3000 slots"},
    {"vikomap import roads.geojson --bbox -76.3,38.9,-76.0,39.0 --out BAY.MAP -q", 0,
     "--bbox -76.3,38.9,-76.0,39.0: --centre 38.9500,-76.1500 --radius 5.", ""},
    {"vikomap import roads.geojson --bbox -76.3,38.9,-76.0 --out BAY.MAP", 1, "",
     "vikomap: bad --bbox \"-76.3,38.9,-76.0\""},
    {"vikomap import roads.geojson --bbox -76.0,38.9,-76.3,39.0 --out BAY.MAP", 1, "",
     "vikomap: bad --bbox \"-76.0,38.9,-76.3,39.0\": WEST below EAST"},
    {"vikomap import roads.geojson --bbox -76.3,38.9,-76.0,39.0 --center 38,-76 --out BAY.MAP", 1,
     "", "vikomap: --bbox takes the place of --centre and --radius"},
    {"vikomap import roads.geojson --centre 38.94,-76.16 --radius 10 --maps 4 --out -", 1, "",
     "vikomap: a grid of 4 maps cannot go to standard output"},
    {"vikomap import roads.geojson --centre 38.94,-76.16 --radius 10 --maplist M.USA --out -", 1,
     "", "vikomap: --maplist lists the map files written: a map on standard output has none"},
    {"vikomap import roads.geojson --centre 38.94,-76.16 --radius 10 --name lane --out B.MAP", 1,
     "", "vikomap: no field \"lane\" (--name) in the layers read"},
    {"vikomap render DEMO.MAP demo.svg --size 1280x700", 0,
     "wrote demo.svg: 1280x700 picture of DEMO.MAP", ""},
    {"vikomap render DEMO.MAP - > pic && head -c 4 pic | tail -c 3", 0, "PNG",
     "wrote -: 640x350 picture of DEMO.MAP"},
    {"vikomap render DEMO.MAP demo.png --size 0x350", 1, "", "vikomap: bad --size \"0x350\""},
    {"vikomap render DEMO.MAP demo.jpg", 1, "",
     "vikomap: cannot tell the picture's format from the name demo.jpg"},
    {"vikomap render DEMO.MAP demo.png --track NOPE.HST", 1, "", "vikomap: cannot open NOPE.HST"},
    {"vikomap maplist DEMO.MAP NEARBY.MAP --out ML.USA", 0, "wrote ML.USA: 2 entries", ""},
    {"echo notes > NOTES.TXT; vikomap maplist DEMO.MAP --out NOTES.TXT --append", 1, "",
     "vikomap: no \"* BEGIN *\" line"},
};

std::string quotesFor(std::string text) {
  // The rows write the messages' single quotes as double ones, for the shell's sake.
  std::replace(text.begin(), text.end(), '"', '\'');
  return text;
}

TEST(CommandLine, RowsOfCommandLines) {
  for (const CommandRow& row : Rows) {
    SCOPED_TRACE(row.command);
    // A new directory for each row keeps what one row writes, such as BAY.MAP or NOTES.TXT, from
    // being found by another.
    ScratchDirectory scratch;
    scratch.copySample("DEMO.MAP");
    scratch.copySample("NEARBY.MAP");
    std::ofstream(scratch.path() / "roads.geojson") << Roads;
    const ShellRun run = shell(scratch.path(), row.command);
    EXPECT_EQ(run.status, row.status) << run.err;
    EXPECT_THAT(run.out, StartsWith(row.out));
    // Only the unknown-command message is expected with single quotes; the other rows, such as the
    // bad --bbox ones, are compared with their double quotes as written.
    const std::string err = std::string(row.err).find("unknown command") != std::string::npos
                                ? quotesFor(row.err)
                                : row.err;
    EXPECT_THAT(run.err, StartsWith(err));
    // StartsWith("") accepts any text, so a row that expects no message needs this exact
    // comparison to catch a stray warning.
    if (row.err[0] == '\0') {
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST(CommandLine, HelpFitsEightyColumnsWithAnExample) {
  for (const char* command : {"", "info", "export", "import", "render", "maplist", "dlg"}) {
    SCOPED_TRACE(command);
    const VikomapRun run =
        *command ? runCommand({command, "--help"}) : runCommand({"--help"});
    EXPECT_EQ(run.status, 0);
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
    // For `info` the page must contain `Example: vikomap info`; on the general page any vikomap
    // example will do.
    EXPECT_THAT(run.out, HasSubstr("Example: vikomap " + std::string(*command ? command : "")));
  }
}

// GeoJSON without a crs member; a Shapefile with a .cpg and field names of 10 characters.
TEST(CommandLine, OutputsAsGisToolsExpect) {
  ScratchDirectory scratch;
  const std::string demo = samplePath("DEMO.MAP").string();
  const auto geojson = scratch.path() / "demo.geojson";
  ASSERT_EQ(runCommand({"export", demo, geojson.string()}).status, 0);
  const std::string text = readWholeFile(geojson);
  EXPECT_THAT(text, HasSubstr("\"FeatureCollection\""));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("\"crs\"")));

  const auto shp = scratch.path() / "demo.shp";
  ASSERT_EQ(runCommand({"export", demo, shp.string()}).status, 0);
  EXPECT_EQ(readWholeFile(scratch.path() / "demo.cpg").substr(0, 5), "UTF-8");
  startGdal();
  DatasetHandle dataset(GDALDataset::Open(shp.c_str(), GDAL_OF_VECTOR));
  ASSERT_TRUE(dataset);
  // The definition belongs to the layer and the layer to the dataset, so this pointer is good only
  // while `dataset` lives.
  OGRFeatureDefn* definition = dataset->GetLayer(0)->GetLayerDefn();
  std::set<std::string> names;
  for (int k = 0; k < definition->GetFieldCount(); ++k)
    names.insert(definition->GetFieldDefn(k)->GetNameRef());
  // Comparing sets ignores the order of the fields but fails on a missing, extra or shortened
  // name; `colourname` and `show_range` just fill the ten characters a .dbf field name may have.
  EXPECT_EQ(names, (std::set<std::string>{"kind", "name", "colour", "colourname", "text",
                                          "show_range"}));
}

}  // namespace
