/*
 * Parses a vikomap command line with CLI11 and runs the one subcommand it names. runVikomap binds
 * the options of each subcommand to local variables, lets app.parse fill them, and then hands them
 * to that subcommand's run function. Parsing and running have separate try blocks, so a command
 * line that does not parse ends with status 2 and a VikomapFailure thrown by the work ends with
 * status 1. When an exported file or a rendered picture goes to standard output, the report about
 * it moves to the error stream, so that the two do not mix.
 */
#include "vikomap/command_line.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <map>

#include "platform/text.h"
#include "vikomap/colours.h"
#include "vikomap/dlg_run.h"
#include "vikomap/failure.h"
#include "vikomap/map_import.h"
#include "vikomap/map_export.h"
#include "vikomap/map_summary.h"
#include "vikomap/map_render.h"
#include "vikomap/maplist_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* VikomapVersion = "vikomap 2.3";
// wrappedHelp uses this both as the longest line it lets through and, halved, as the limit for how
// far a continuation line may be indented.
constexpr std::size_t HelpWidth = 80;
// Exit statuses: a command line that does not parse, as veldor and vorlane end on one.
constexpr int UsageStatus = 2;
// The command line parsed, but the work it asked for threw a VikomapFailure.
constexpr int FailureStatus = 1;

struct ExportOptions {
  std::string map;
  std::string out;
  std::string format;
};

struct InfoOptions {
  std::vector<std::string> maps;
  bool json = false;
};

// The maps a command names: each file as given, each directory's map files (*.MAP in any case)
// in name order.
std::vector<std::string> mapsNamed(const std::vector<std::string>& names) {
  // Names keep the order of the command line and only the files inside one directory are sorted.
  // Nothing removes duplicates: a file named beside its own directory is listed twice.
  std::vector<std::string> maps;
  for (const std::string& name : names) {
    std::error_code error;
    // With the error_code form a name that does not exist is simply not a directory. It goes into
    // the list like a file, and so does "-", which leaves any complaint to the code that reads the
    // map.
    if (!fs::is_directory(name, error)) {
      maps.push_back(name);
      continue;
    }
    std::vector<std::string> found;
    // A directory that cannot be opened gives an iterator already at its end, so the loop is
    // skipped and the reason left in `error` becomes the failure below. Subdirectories are not
    // entered.
    for (const fs::directory_entry& entry : fs::directory_iterator(name, error)) {
      if (upperCased(entry.path().extension().string()) == ".MAP" && entry.is_regular_file(error))
        found.push_back(entry.path().string());
    }
    if (error) fail("cannot list " + name + ": " + error.message());
    // Directory iteration has no specified order; sorting makes the rows and the MAPLIST entries
    // come out the same on every run.
    std::sort(found.begin(), found.end());
    maps.insert(maps.end(), found.begin(), found.end());
  }
  return maps;
}

// One map: today's report (or its JSON object). Several, or a directory: a row a map (a JSON
// array); a map that does not read is said on `err` and the run fails after the others.
void runInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
  // The directory test matters even for one name: a directory that holds a single map still gives
  // a row or a JSON array, so the form of the output does not depend on how many maps lie in it.
  const bool single = options.maps.size() == 1 && !fs::is_directory(options.maps.front());
  if (single) {
    const LoadedMap map = loadMapFile(options.maps.front());
    out << (options.json ? infoJson(options.maps.front(), map) + "\n"
                         : infoText(options.maps.front(), map));
    return;
  }
  const std::vector<std::string> maps = mapsNamed(options.maps);
  // Names that are not directories always pass through mapsNamed, so the list is empty only when
  // every name is a directory without map files.
  if (maps.empty()) fail("no map files (*.MAP) in " + options.maps.front());
  int failed = 0;
  // The JSON text starts as "[", one character long, and the size test in the loop relies on that:
  // an object gets a comma before it only when another already stands there. If the first of three
  // maps does not read, the second still follows the bracket directly.
  std::string rows = options.json ? "[" : infoRowHeading();
  for (const std::string& name : maps) {
    try {
      // The map is loaded before `rows` is touched, so one that fails to load leaves no partial
      // row or stray comma behind.
      const LoadedMap map = loadMapFile(name);
      if (options.json) rows += (rows.size() > 1 ? ",\n " : "") + infoJson(name, map);
      else rows += infoRow(name, map);
    } catch (const VikomapFailure& failure) {
      err << "vikomap: " << failure.message << "\n";
      ++failed;
    }
  }
  // The rows that could be made are written before the failure is thrown. With 2 bad maps among 5
  // the user gets three rows, then "2 of 5 maps not read" and exit status 1.
  out << rows << (options.json ? "]\n" : "");
  if (failed > 0) fail(std::to_string(failed) + " of " + std::to_string(maps.size()) +
                       " maps not read");
}

void runExport(const ExportOptions& options, std::ostream& out, std::ostream& err,
               PublishStep publishStep) {
  const LoadedMap map = loadMapFile(options.map);
  // Exporting part of a map would pass for all of it.
  if (!map.problem.empty()) fail(options.map + ": " + map.problem);
  const bool toStream = isStandardOutput(options.out);
  // The stream is passed only for standard output; for a named file the pointer is null.
  const ExportResult result = exportMap(*map.document, options.out, options.format, options.map,
                                        toStream ? &out : nullptr, publishStep);
  std::ostream& said = toStream ? err : out;
  said << "wrote " << options.out << ": " << result.features << " features, " << result.labels
      << " labels";
  if (result.emptyFeatures > 0)
    said << " (" << result.emptyFeatures << " features without points left out)";
  said << "\n";
}

struct MaplistOptions {
  std::vector<std::string> maps;
  std::string out = "MAPLIST.USA";
  bool append = false;
};

// Expands directories as runInfo does, but has no handler for a single bad map: a failure thrown
// while the MAPLIST is written ends the whole command.
void runMaplist(const MaplistOptions& options, std::ostream& out, PublishStep publishStep) {
  const std::vector<std::string> names = mapsNamed(options.maps);
  if (names.empty()) fail("no map files (*.MAP) in " + options.maps.front());
  const std::vector<fs::path> maps(names.begin(), names.end());
  const int entries = writeMaplist(maps, options.out, options.append, publishStep);
  out << "wrote " << options.out << ": " << entries << (entries == 1 ? " entry" : " entries")
      << "\n";
}

// CLI11's help with every line kept within 80 columns: a description that runs past is broken
// at blanks and continued under its own first column.
std::string wrappedHelp(const std::string& help) {
  std::istringstream lines(help);
  std::string wrapped, line;
  while (std::getline(lines, line)) {
    // Stays 0 for a line that already fits, which the loop below then leaves untouched.
    std::size_t indent = 0;
    if (line.size() > HelpWidth) {
      // The description begins after the first run of two blanks past the line's own indent.
      const std::size_t start = line.find_first_not_of(' ');
      // An option line has its name, a run of blanks and then the description. The search starts
      // at the first character that is not blank, because the line's own indent would otherwise be
      // taken for that run.
      const std::size_t gap = line.find("  ", start == std::string::npos ? 0 : start);
      const std::size_t text = gap == std::string::npos ? std::string::npos : line.find_first_not_of(' ', gap);
      const std::size_t own = start == std::string::npos ? 0 : start;
      // A description that starts at column 30 is continued at column 30. From column 40 on, too
      // little width would be left for text, so the line's own indent is used, as it is for a
      // paragraph without columns.
      indent = text != std::string::npos && text < HelpWidth / 2 ? text : own;
    }
    while (line.size() > HelpWidth) {
      // The search includes position 80 itself: a blank there leaves exactly 80 characters before
      // the cut.
      std::size_t cut = line.rfind(' ', HelpWidth);
      // A blank at or before the indent belongs to the indentation. Cutting there would rebuild
      // the same line and the loop would never end, so a word too long for the line is split at
      // column 80 instead.
      if (cut == std::string::npos || cut <= indent) cut = HelpWidth;
      wrapped += line.substr(0, cut) + "\n";
      const std::size_t next = line.find_first_not_of(' ', cut);
      // A line of 120 characters with indent 30 and its last usable blank at 78 gives 78
      // characters, then 30 blanks and the 41 characters from 79 on, 71 in all, which ends the
      // loop.
      line = std::string(indent, ' ') + (next == std::string::npos ? "" : line.substr(next));
    }
    wrapped += line + "\n";
  }
  return wrapped;
}

}  // namespace

int runVikomap(int argc, const char* const* argv, const VikomapContext& context) {
  std::ostream& out = context.out;
  std::ostream& err = context.err;
  CLI::App app{"vikomap: VIKO map files from GIS vector data and back, on GDAL/OGR.", "vikomap"};
  // Exactly one subcommand must be given, which is why the dispatch at the end needs no branch for
  // none or for several.
  app.require_subcommand(1);
  app.set_version_flag("--version", VikomapVersion, "show the version and end");
  app.footer("Example: vikomap import roads.geojson --bbox -76.5,38.8,-76,39.1 --out BAY.MAP");

  // CLI11 keeps references to the variables bound here and below and writes to them during
  // app.parse. They must therefore stay in scope until parsing is over, and they hold only their
  // defaults before it.
  InfoOptions infoOptions;
  CLI::App* info = app.add_subcommand(
      "info", "Tell what a map file holds: header, counts, extent, encoding, VIKO's limits.");
  // Being required, the list has at least one name, and runInfo relies on that when it calls
  // front(). The same holds for the maplist subcommand.
  info->add_option("MAP", infoOptions.maps,
                   "map files or directories of them (several: one row a map); - reads "
                   "standard input")
      ->required();
  info->add_flag("--json", infoOptions.json, "every figure as JSON (degrees east positive)");
  info->footer("Example: vikomap info DEMO.MAP --json");

  ExportOptions exportOptions;
  CLI::App* exporting = app.add_subcommand(
      "export", "Write a map's Features as lines and its labels as points, in WGS 84.");
  exporting->add_option("MAP", exportOptions.map, "the map file; - reads standard input")
      ->required();
  exporting->add_option("OUT", exportOptions.out,
                        "the file to write; its extension chooses the format (.geojson, .gpkg, "
                        ".shp, .kml, .gpx, .fgb); - or /vsistdout/ writes standard output")
      ->required();
  exporting->add_option("-f,--format", exportOptions.format,
                        "GDAL driver name instead of the extension's (GeoJSON, GPKG, ...)");
  // No variable is bound, so the flag is accepted and has no effect.
  exporting->add_flag("-q,--quiet")->description("no progress bar");  // export draws none
  exporting->footer("Example: vikomap export DEMO.MAP - -f GeoJSON | jq .features[0]");

  ImportOptions importOptions;
  // The rules and the default colour are kept as text during parsing and converted only in the
  // second try block. A bad colour is thus a VikomapFailure with status 1, not a parse error with
  // status 2.
  std::vector<std::string> colourRules;
  std::string defaultColour = "light grey";
  CLI::App* importing = app.add_subcommand(
      "import", "Make one, four or nine VIKO maps around a centre from GIS vector data.");
  importing->add_option("SOURCE", importOptions.read.sources,
                        "vector sources OGR opens (GeoJSON, Shapefile, GeoPackage, OSM, GPX, KML, "
                        "FlatGeobuf, ...), in any CRS; - or /vsistdin/ reads standard input")
      ->required();
  importing->add_option("--centre,--center", importOptions.centre,
                        "map centre LAT,LON in degrees, west and south negative (39.3,-76.6 or "
                        "39.3N,76.6W; 39:18,-76:36 in degrees and minutes)");
  importing->add_option("--radius", importOptions.radius,
                        "map radius in nautical miles, as the converter's");
  // The check runs while parsing, so a count such as 2 is refused with status 2 before any source
  // is opened.
  importing->add_option("--maps", importOptions.mapCount, "1, 4 or 9 maps in the converter's grid")
      ->check(CLI::IsMember({1, 4, 9}));
  importing->add_option("--out", importOptions.out,
                        "the map file (EAST.MAP); with 4 or 9 maps the grid tag goes before the "
                        "extension (EASTnw.MAP ...); - writes one map to standard output")
      ->required();
  importing->add_option("--like", importOptions.like,
                        "take the origin, scale, centre and range of this map instead of "
                        "--centre and --radius (the box reaching as far as the map's own points "
                        "and labels)");
  importing->add_option("--layer", importOptions.read.layers, "read only this layer (repeatable)");
  importing->add_option("--where", importOptions.read.where, "OGR attribute filter (SQL WHERE)");
  importing->add_option("--colour,--color", colourRules,
                        "FIELD=VALUE:COLOUR, repeatable, first match wins; COLOUR 1-15 or a name "
                        "(light red, yellow, ...)");
  importing->add_option("--default-colour,--default-color", defaultColour,
                        "colour of lines no rule matches (default light grey; a line with "
                        "vikomap's own colour field keeps it)");
  importing->add_option("--label", importOptions.read.labelField,
                        "points become labels with the text of this field");
  importing->add_option("--label-range", importOptions.read.labelRange,
                        "labels' show range in miles, or a field holding it (default: the map's "
                        "opening view range)");
  importing->add_option("--label-rank", importOptions.read.labelRankField,
                        "keep the labels of the highest value of this field when over 199");
  // The pointer is kept for --rank-ascending, which needs this option: given without --rank, it is
  // a parse error.
  CLI::Option* rank = importing->add_option(
      "--rank", importOptions.read.rankField,
      "Features of the highest value of this field stay first under the point budget and the "
      "limit of names (without a value: last)");
  importing->add_flag("--rank-ascending", importOptions.read.rankAscending,
                      "with --rank: the lowest value stays first")
      ->needs(rank);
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
  // Options a user of the GIS tools reaches for.
  importing->add_option("--bbox", importOptions.bbox,
                        "WEST,SOUTH,EAST,NORTH in degrees instead of --centre and --radius: the "
                        "centre and radius that cover it are chosen and said");
  importing->add_option("--name", importOptions.read.nameField,
                        "Feature names from this field (default: a field called name, else the "
                        "layer's name)");
  importing->add_option("--maplist", importOptions.maplist,
                        "add the maps written to this MAPLIST file (made when missing), so the "
                        "editor shows their borders");
  bool importQuiet = false;
  importing->add_flag("-q,--quiet", importQuiet, "no progress bar");
  importing->footer("Example: vikomap import roads.shp --centre 39.3,-76.6 --radius 10 --maps 9 "
                    "--maplist MAPLIST.USA --out BAY.MAP");

  DlgOptions dlgOptions;
  CLI::App* dlg = app.add_subcommand(
      "dlg", "Run the DLG converter (vorlane) from options instead of questions.");
  dlg->add_option("DIR", dlgOptions.dlgDirectory, "directory of the USGS 1:100,000 DLG files")
      ->required();
  dlg->add_option("--centre,--center", dlgOptions.centre,
                  "map centre LAT,LON as for import; 39:30,-76:30 (degrees:minutes) gives "
                  "exactly vorlane's 39,30 and 76,30")
      ->required();
  // Bound as text because a leading sign is a detail prefix and not part of the number: "-5" means
  // 5 miles with less detail, not a negative radius.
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
  dlg->footer("Example: vikomap dlg dlg --centre 39:30,-76:30 --radius 5 --out /tmp/corvale");

  RenderOptions renderOptions;
  CLI::App* render = app.add_subcommand(
      "render", "Draw a map as the editor shows it, as a PNG or SVG picture.");
  render->add_option("MAP", renderOptions.map, "the map file; - reads standard input")->required();
  render->add_option("OUT", renderOptions.out,
                     "the picture, OUT.png or OUT.svg; - writes a PNG to standard output")
      ->required();
  render->add_option("--size", renderOptions.size,
                     "WIDTHxHEIGHT of the picture (default 640x350, the editor's page; 640x480 "
                     "shows it at the screen's 4:3)");
  render->add_option("--maplist", renderOptions.maplist, "draw the borders of this MAPLIST's maps");
  render->add_option("--track", renderOptions.track, "draw the positions of this GPS track (.HST)");
  render->footer("Example: vikomap render DEMO.MAP demo.png --track BAYTRIP.HST --size 1280x700");

  MaplistOptions maplistOptions;
  CLI::App* maplist = app.add_subcommand(
      "maplist", "Write the MAPLIST entries (name, centre, range) of maps for VIKO and the editor.");
  maplist->add_option("MAP", maplistOptions.maps, "map files or directories of them")->required();
  maplist->add_option("--out", maplistOptions.out, "the MAPLIST file (default MAPLIST.USA)");
  maplist->add_flag("--append", maplistOptions.append,
                    "add to the MAPLIST (a map listed already takes its entry's place)");
  maplist->footer("Example: vikomap maplist /tmp/BAYnw.MAP /tmp/BAYne.MAP --out MAPLIST.USA --append");

  // A first word that names no subcommand is said as such, not as a missing subcommand.
  if (argc > 1 && argv[1][0] != '-') {
    const std::string word = argv[1];
    // With a filter CLI11 searches all subcommands that were added; without one it would return
    // only those already parsed, and nothing has been parsed yet.
    const auto subcommands = app.get_subcommands([](const CLI::App*) { return true; });
    const bool known = std::any_of(subcommands.begin(), subcommands.end(),
                                   [&](const CLI::App* sub) { return sub->get_name() == word; });
    if (!known) {
      err << "vikomap: unknown command '" << word
          << "' (commands: info, export, import, render, maplist, dlg; see vikomap --help)\n";
      return UsageStatus;
    }
  }
  try {
    // CLI11 reports requests for help and version as exceptions derived from ParseError. Their
    // handlers must come before the general one, or --help would end as an error with status 2.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // CLI11 passes the request on to a subcommand that was parsed, so "vikomap import --help"
    // prints the help of import.
    out << wrappedHelp(app.help());
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << VikomapVersion << "\n";
    return 0;
  } catch (const CLI::ParseError& error) {
    err << "vikomap: " << error.what() << " (see vikomap --help)\n";
    return UsageStatus;
  }
  try {
    // A subcommand tests true when the command line named it.
    if (*info) runInfo(infoOptions, out, err);
    else if (*exporting) runExport(exportOptions, out, err, context.publishStep);
    else if (*render)
      runRender(renderOptions, out, isStandardOutput(renderOptions.out) ? err : out,
                context.publishStep);
    else if (*maplist) runMaplist(maplistOptions, out, context.publishStep);
    else if (*importing) {
      // The rules are added in the order typed, which must be kept because the first match wins.
      for (const std::string& rule : colourRules)
        importOptions.read.colourRules.push_back(parseColourRule(rule));
      if (!colourFromText(defaultColour, importOptions.read.defaultColour))
        fail("bad --default-colour \"" + defaultColour + "\"");
      // The bar needs a terminal on the process's standard error. Redirected to a file or a pipe,
      // the run draws none even without --quiet.
      importOptions.read.progress = !importQuiet && isatty(STDERR_FILENO) != 0;
      runImport(importOptions, out, err, context.publishStep);
    } else if (*dlg) {
      runDlg(dlgOptions, out, context.publishStep);
    }
    return 0;
  } catch (const VikomapFailure& failure) {
    err << "vikomap: " << failure.message << "\n";
    return FailureStatus;
  }
}
