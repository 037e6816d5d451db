#include "vikomap/command_line.h"

#include <CLI/CLI.hpp>

#include "vikomap/failure.h"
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
  const ExportResult result = exportMap(*map.document, options.out, options.format);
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
    return 0;
  } catch (const VikomapFailure& failure) {
    err << "vikomap: " << failure.message << "\n";
    return 1;
  }
}
