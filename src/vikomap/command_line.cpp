#include "vikomap/command_line.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <map>

#include "vikomap/colours.h"
#include "vikomap/dlg_run.h"
#include "vikomap/failure.h"
#include "vikomap/map_import.h"
#include "vikomap/map_export.h"
#include "vikomap/map_summary.h"

namespace {

struct ExportOptions {
  std::string map;
  std::string out;
  std::string format;
};

void runInfo(const std::string& path, std::ostream& out) {
  const LoadedMap map = loadMapFile(path);
  out << infoText(path, map);
}

void runExport(const ExportOptions& options, std::ostream& out) {
  const LoadedMap map = loadMapFile(options.map);
  // Exporting part of a map would pass for all of it.
  if (!map.problem.empty()) fail(options.map + ": " + map.problem);
  const ExportResult result = exportMap(*map.document, options.out, options.format, options.map);
  out << "wrote " << options.out << ": " << result.features << " features, " << result.labels
      << " labels";
  if (result.emptyFeatures > 0)
    out << " (" << result.emptyFeatures << " features without points left out)";
  out << "\n";
}

}  // namespace

int runVikomap(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"vikomap: VIKO map files from GIS vector data and back, on GDAL/OGR.", "vikomap"};
  app.require_subcommand(1);

  std::string infoMap;
  CLI::App* info = app.add_subcommand(
      "info", "Tell what a map file holds: header, counts, extent, encoding, VIKO's limits.");
  info->add_option("MAP", infoMap, "the map file")->required();

  ExportOptions exportOptions;
  CLI::App* exporting = app.add_subcommand(
      "export", "Write a map's Features as lines and its labels as points, in WGS 84.");
  exporting->add_option("MAP", exportOptions.map, "the map file")->required();
  exporting->add_option("OUT", exportOptions.out,
                        "the file to write; its extension chooses the format (.geojson, .gpkg, "
                        ".shp, .kml, .gpx, .fgb)")
      ->required();
  exporting->add_option("--format", exportOptions.format,
                        "GDAL driver name instead of the extension's (GeoJSON, GPKG, ...)");

  ImportOptions importOptions;
  std::vector<std::string> colourRules;
  std::string defaultColour = "light grey";
  CLI::App* importing = app.add_subcommand(
      "import", "Make one, four or nine VIKO maps around a centre from GIS vector data.");
  importing->add_option("SOURCE", importOptions.read.sources,
                        "vector sources OGR opens (GeoJSON, Shapefile, GeoPackage, OSM, GPX, KML, "
                        "FlatGeobuf, ...), in any CRS")
      ->required();
  importing->add_option("--centre", importOptions.centre,
                        "map centre LAT,LON in degrees, west and south negative (39.3,-76.6 or "
                        "39.3N,76.6W; 39:18,-76:36 in degrees and minutes)");
  importing->add_option("--radius", importOptions.radius,
                        "map radius in nautical miles, as the converter's");
  importing->add_option("--maps", importOptions.mapCount, "1, 4 or 9 maps in the converter's grid")
      ->check(CLI::IsMember({1, 4, 9}));
  importing->add_option("--out", importOptions.out,
                        "the map file (EAST.MAP); with 4 or 9 maps the grid tag goes before the "
                        "extension (EASTnw.MAP ...)")
      ->required();
  importing->add_option("--like", importOptions.like,
                        "take the origin, scale, centre and range of this map instead of "
                        "--centre and --radius (the box reaching as far as the map's own points "
                        "and labels)");
  importing->add_option("--layer", importOptions.read.layers, "read only this layer (repeatable)");
  importing->add_option("--where", importOptions.read.where, "OGR attribute filter (SQL WHERE)");
  importing->add_option("--colour", colourRules,
                        "FIELD=VALUE:COLOUR, repeatable, first match wins; COLOUR 1-15 or a name "
                        "(light red, yellow, ...)");
  importing->add_option("--default-colour", defaultColour,
                        "colour of lines no rule matches (default light grey; a line with "
                        "vikomap's own colour field keeps it)");
  importing->add_option("--label", importOptions.read.labelField,
                        "points become labels with the text of this field");
  importing->add_option("--label-range", importOptions.read.labelRange,
                        "labels' show range in miles, or a field holding it (default: the map's "
                        "opening view range)");
  importing->add_option("--label-rank", importOptions.read.labelRankField,
                        "keep the labels of the highest value of this field when over 199");
  importing->add_option("--points", importOptions.pointBudget,
                        "point slots the map may hold, markers counted (default 3000)");
  importing->add_option("--s_srs", importOptions.read.sourceCrs,
                        "the CRS of every source, instead of its own or for one without "
                        "(EPSG:26918, WKT, a PROJ string or a .prj file)");
  // How the map files are written.
  const std::map<std::string, MapEncoding> encodings = {
      {"ascii", MapEncoding::Ascii}, {"compressed", MapEncoding::Compressed},
      {"fixed", MapEncoding::Fixed}};
  importing
      ->add_option("--encoding", importOptions.encoding,
                   "ascii: the editor's form with full names (default); compressed: the editor's "
                   "COMPRESSED form; fixed: the converter's fixed-width form (names of 6 columns)")
      ->transform(CLI::CheckedTransformer(encodings, CLI::ignore_case));
  importing->add_flag("--strict", importOptions.read.strict,
                      "fail on a record whose coordinates are not finite or lie far outside the "
                      "area of use of its CRS, instead of skipping it");

  DlgOptions dlgOptions;
  CLI::App* dlg = app.add_subcommand(
      "dlg", "Run the DLG converter (vorlane) from options instead of questions.");
  dlg->add_option("DIR", dlgOptions.dlgDirectory, "directory of the USGS 1:100,000 DLG files")
      ->required();
  dlg->add_option("--centre", dlgOptions.centre,
                  "map centre LAT,LON as for import; 39:30,-76:30 (degrees:minutes) gives "
                  "exactly vorlane's 39,30 and 76,30")
      ->required();
  dlg->add_option("--radius", dlgOptions.radius,
                  "map radius in nautical miles; a leading + or - for more or less detail "
                  "(write --radius=-5)")
      ->required();
  dlg->add_option("--maps", dlgOptions.mapCount, "1, 4 or 9 maps")->check(CLI::IsMember({1, 4, 9}));
  dlg->add_flag("--unblocked", dlgOptions.unblocked,
                "80-byte records without line ends (files from the ftp site)");
  dlg->add_option("--out", dlgOptions.out,
                  "result name as vorlane asks for it, with a directory in front where the "
                  "files go (NAME.map and NAME.dat; 4 or 9 maps: the 6-letter name and tag)")
      ->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 prints a help page per subcommand for --help; everything else is one line.
    if (error.get_exit_code() == 0) {
      app.exit(error, out, err);
      return 0;
    }
    err << "vikomap: " << error.what() << " (see vikomap --help)\n";
    return 1;
  }
  try {
    if (*info) runInfo(infoMap, out);
    else if (*exporting) runExport(exportOptions, out);
    else if (*importing) {
      for (const std::string& rule : colourRules)
        importOptions.read.colourRules.push_back(parseColourRule(rule));
      if (!colourFromText(defaultColour, importOptions.read.defaultColour))
        fail("bad --default-colour \"" + defaultColour + "\"");
      importOptions.read.progress = isatty(STDERR_FILENO) != 0;
      runImport(importOptions, out, err);
    } else if (*dlg) {
      runDlg(dlgOptions, out);
    }
    return 0;
  } catch (const VikomapFailure& failure) {
    err << "vikomap: " << failure.message << "\n";
    return 1;
  }
}
