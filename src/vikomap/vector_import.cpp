#include "vikomap/vector_import.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <ogrsf_frmts.h>

#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "vikomap/colours.h"
#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_text.h"
#include "vikomap/same_file.h"
#include "vikomap/simplify.h"
#include "vikomap/source_crs.h"

namespace {

struct TransformDeleter {
  void operator()(OGRCoordinateTransformation* transform) const {
    OGRCoordinateTransformation::DestroyCT(transform);
  }
};
using TransformHandle = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// A layer with what reading it needs: its CRS and transformation, and its field indexes.
struct LayerPlan {
  OGRLayer* layer = nullptr;
  std::string source;       // the source's name, for messages
  OGRSpatialReference crs;  // the layer's CRS (WGS 84 when it has none)
  TransformHandle toWgs84;  // null: the layer is in WGS 84 already
  OGREnvelope area;         // where its coordinates can lie (plausibleArea)
  bool lonLatGuessed = false;  // no CRS: read as longitude and latitude while they are
  int nameField = -1;
  int ownColourField = -1;  // a "colour" field as vikomap's own export writes it
  std::vector<int> ruleFields;
  int labelField = -1;
  int rangeField = -1;
  int rankField = -1;
  int featureRankField = -1;
  // vikomap's own export: `kind` says what a record is, `text` and `show_range` are a label's.
  int kindField = -1;
  int textField = -1;
  int showRangeField = -1;
};

using Place = std::pair<double, double>;  // longitude, latitude

bool samePixel(MapPixel a, MapPixel b) { return a.x == b.x && a.y == b.y; }

// A line part in WGS 84 as one target's pixels: X = 0 moved to 1 (0 marks the FeatureStart), a
// pixel stored once when repeated.
std::vector<MapPixel> pixelsOf(const std::vector<Place>& places, const ReadTarget& target,
                               ReadResult& result) {
  std::vector<MapPixel> pixels;
  pixels.reserve(places.size());
  for (const auto& [lon, lat] : places) {
    MapPixel pixel = pixelOf(target.header, lon, lat);
    if (pixel.x == 0) pixel.x = 1;
    if (pixels.empty() || !samePixel(pixels.back(), pixel)) pixels.push_back(pixel);
  }
  result.sourcePoints += static_cast<long>(places.size());
  return pixels;
}

// A line of pixels added to a target's Features as `kind` (its colour, name and rank), when it
// has two distinct pixels.
void addLine(std::vector<MapPixel> pixels, const MapFeature& kind, ReadResult& result) {
  if (pixels.size() < 2) return;
  MapFeature feature = kind;
  feature.points = std::move(pixels);
  ++result.featuresRead;
  result.pointsRead += static_cast<long>(feature.points.size());
  result.features.push_back(std::move(feature));
}

// The line parts of a geometry: lines as they are, polygons as the outlines of their rings.
void collectLines(const OGRGeometry& geometry, std::vector<const OGRLineString*>& lines,
                  std::vector<std::unique_ptr<OGRGeometry>>& owned) {
  // The pointers put in `lines` lead into `geometry` or into `owned`, so both must live as long as
  // `lines` is used. Flattening the type lets lines with Z or M values match as well.
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbLineString || type == wkbLinearRing) {
    lines.push_back(geometry.toLineString());
  } else if (type == wkbPolygon) {
    // Rings run one way whatever the format stores (Shapefiles turn them round): the outline
    // anticlockwise, the holes clockwise, as GeoJSON has them.
    bool outline = true;
    for (const OGRLinearRing* ring : *geometry.toPolygon()) {
      auto oriented = std::make_unique<OGRLineString>();
      oriented->addSubLineString(ring);
      // A clockwise outline meets true == true and is turned; a hole is turned when it runs
      // anticlockwise, false == false. The outline is the first ring OGR hands out.
      if (ring->isClockwise() == outline) oriented->reversePoints();
      lines.push_back(oriented.get());
      owned.push_back(std::move(oriented));
      outline = false;
    }
  } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    // Multi-lines and multi-polygons are subclasses of the collection type, so they are taken
    // apart here too.
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) collectLines(*part, lines, owned);
  } else if (OGR_GT_IsCurve(type) || OGR_GT_IsSurface(type)) {
    // Curves are read as the lines that approximate them.
    owned.emplace_back(geometry.getLinearGeometry());
    // The recursion may add to `owned`, but the reference is to the geometry itself, which does
    // not move when the vector grows.
    if (owned.back()) collectLines(*owned.back(), lines, owned);
  }
}

// Only points, alone or in collections, give a position; a line or polygon record therefore yields
// no label, even with the label field set.
void collectPoints(const OGRGeometry& geometry, std::vector<const OGRPoint*>& points) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPoint) points.push_back(geometry.toPoint());
  else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection))
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) collectPoints(*part, points);
}

// The part of the segment from (x0, y0) to (x1, y1) inside the box (edges included), as the
// parameters t0 <= t1 of its ends along the segment (Liang-Barsky); false when none is inside.
bool clipSegment(double x0, double y0, double x1, double y1, const OGREnvelope& box, double& t0,
                 double& t1) {
  t0 = 0;
  t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0 - box.MinX, box.MaxX - x0, y0 - box.MinY, box.MaxY - y0};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double r = q[k] / p[k];
    if (p[k] < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
  }
  return true;
}

// One line part clipped to one box, segment by segment (linear in its vertices): the pieces
// inside, in their order along the line. A piece that begins on the pixel where the one before
// ends (the line touched the box's edge, or itself there) goes on from it, and the last piece
// runs on into the first when it ends where that begins, so one connected part stays one.
void clipLine(const OGRLineString& line, const OGREnvelope& box, const ReadTarget& target,
              const MapFeature& kind, ReadResult& result) {
  OGREnvelope envelope;
  line.getEnvelope(&envelope);
  if (!envelope.Intersects(box)) return;
  const int count = line.getNumPoints();
  if (box.Contains(envelope)) {
    std::vector<Place> places(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) places[static_cast<std::size_t>(k)] = {line.getX(k), line.getY(k)};
    addLine(pixelsOf(places, target, result), kind, result);
    return;
  }
  // A place along a segment, exactly at its ends and kept on the box's edges in between.
  const auto at = [&box](double x0, double y0, double x1, double y1, double t) -> Place {
    if (t == 0) return {x0, y0};
    if (t == 1) return {x1, y1};
    return {std::clamp(x0 + t * (x1 - x0), box.MinX, box.MaxX),
            std::clamp(y0 + t * (y1 - y0), box.MinY, box.MaxY)};
  };
  std::vector<std::vector<Place>> pieces;
  bool open = false;  // the last piece goes on at the next segment's start
  for (int k = 0; k + 1 < count; ++k) {
    const double x0 = line.getX(k), y0 = line.getY(k), x1 = line.getX(k + 1), y1 = line.getY(k + 1);
    double t0 = 0, t1 = 0;
    if (!clipSegment(x0, y0, x1, y1, box, t0, t1)) {
      open = false;
      continue;
    }
    if (!open || t0 > 0) pieces.push_back({at(x0, y0, x1, y1, t0)});
    pieces.back().push_back(at(x0, y0, x1, y1, t1));
    open = t1 == 1;
  }
  std::vector<std::vector<MapPixel>> joined;
  for (const std::vector<Place>& piece : pieces) {
    std::vector<MapPixel> pixels = pixelsOf(piece, target, result);
    if (!joined.empty() && samePixel(joined.back().back(), pixels.front()))
      joined.back().insert(joined.back().end(), pixels.begin() + 1, pixels.end());
    else
      joined.push_back(std::move(pixels));
  }
  if (joined.size() > 1 && samePixel(joined.back().back(), joined.front().front())) {
    joined.back().insert(joined.back().end(), joined.front().begin() + 1, joined.front().end());
    joined.front() = std::move(joined.back());
    joined.pop_back();
  }
  for (std::vector<MapPixel>& pixels : joined) addLine(std::move(pixels), kind, result);
}

// Whether a geometry's coordinates can be taken: every x and y finite and inside an area, every
// z finite. The first problem met is told; one pass over the vertices.
enum class Places { Within, Outside, NotFinite };

Places placesOf(const OGRGeometry& geometry, const OGREnvelope& area) {
  const auto check = [&area](double x, double y, double z) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return Places::NotFinite;
    if (x < area.MinX || x > area.MaxX || y < area.MinY || y > area.MaxY) return Places::Outside;
    return Places::Within;
  };
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPoint) {
    const OGRPoint& point = *geometry.toPoint();
    return point.IsEmpty() ? Places::Within : check(point.getX(), point.getY(), point.getZ());
  }
  if (type == wkbLineString || type == wkbLinearRing || type == wkbCircularString) {
    const OGRSimpleCurve& curve = *geometry.toSimpleCurve();
    for (int k = 0; k < curve.getNumPoints(); ++k) {
      const Places places = check(curve.getX(k), curve.getY(k), curve.getZ(k));
      if (places != Places::Within) return places;
    }
    return Places::Within;
  }
  const auto all = [&area](const auto& parts) {
    for (const OGRGeometry* part : parts) {
      const Places places = placesOf(*part, area);
      if (places != Places::Within) return places;
    }
    return Places::Within;
  };
  if (type == wkbCompoundCurve) return all(*geometry.toCompoundCurve());
  if (OGR_GT_IsSubClassOf(type, wkbCurvePolygon)) return all(*geometry.toCurvePolygon());
  if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) return all(*geometry.toGeometryCollection());
  if (OGR_GT_IsSubClassOf(type, wkbPolyhedralSurface)) return all(*geometry.toPolyhedralSurface());
  return Places::Outside;  // a kind of geometry that holds no place a map can take
}

// The whole text has to be used up: "12.5" is a number, "12nm" is not. `value` is written even
// when the answer is false, so callers go by the result.
bool isNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string lowerCase(std::string text) {
  // The step through unsigned char is needed because tolower is undefined for negative values,
  // which bytes above 127 can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The layers to read from each source, each checked against the options.
struct SourcePlan {
  std::string name;
  // Declared before `layers`, so it is destroyed after the plans that point into it.
  DatasetHandle dataset;
  std::vector<LayerPlan> layers;
  bool interleaved = false;  // OSM: records come through the dataset, layer after layer mixed
};

// The fields of vikomap's own export, read without options when the layer has its `kind`.
void planOwnFields(LayerPlan& plan) {
  OGRFeatureDefn* definition = plan.layer->GetLayerDefn();
  const auto field = [definition](const char* name, OGRFieldType type) {
    const int index = definition->GetFieldIndex(name);
    return index >= 0 && definition->GetFieldDefn(index)->GetType() == type ? index : -1;
  };
  plan.kindField = field("kind", OFTString);
  if (plan.kindField < 0) return;
  plan.textField = field("text", OFTString);
  plan.showRangeField = field("show_range", OFTReal);
}

void planFields(LayerPlan& plan, const ReadOptions& options, bool rangeIsField) {
  OGRFeatureDefn* definition = plan.layer->GetLayerDefn();
  plan.nameField = definition->GetFieldIndex(options.nameField.empty() ? "name" : options.nameField.c_str());
  const int colourField = definition->GetFieldIndex("colour");
  if (colourField >= 0 && definition->GetFieldDefn(colourField)->GetType() == OFTInteger)
    plan.ownColourField = colourField;
  for (const ColourRule& rule : options.colourRules)
    plan.ruleFields.push_back(definition->GetFieldIndex(rule.field.c_str()));
  if (!options.labelField.empty()) plan.labelField = definition->GetFieldIndex(options.labelField.c_str());
  if (rangeIsField) plan.rangeField = definition->GetFieldIndex(options.labelRange.c_str());
  if (!options.labelRankField.empty())
    plan.rankField = definition->GetFieldIndex(options.labelRankField.c_str());
  if (!options.rankField.empty())
    plan.featureRankField = definition->GetFieldIndex(options.rankField.c_str());
  planOwnFields(plan);
}

// The spatial filter of a layer: the targets' boxes together, in the layer's own CRS.
void setSpatialFilter(LayerPlan& plan, const OGREnvelope& all) {
  if (!plan.toWgs84) {
    plan.layer->SetSpatialFilterRect(all.MinX, all.MinY, all.MaxX, all.MaxY);
    return;
  }
  const OGRSpatialReference& source = plan.crs;
  OGRSpatialReference target = wgs84();
  TransformHandle fromWgs84(OGRCreateCoordinateTransformation(&target, &source));
  if (!fromWgs84) return;  // no filter: every record is read and clipped
  // The box's edges, densified, so that a curved image in the layer's CRS is covered.
  constexpr int Steps = 32;
  OGREnvelope envelope;
  bool any = false;
  for (int k = 0; k <= Steps; ++k) {
    const double t = static_cast<double>(k) / Steps;
    const double xs[4] = {all.MinX + t * (all.MaxX - all.MinX), all.MinX + t * (all.MaxX - all.MinX),
                          all.MinX, all.MaxX};
    const double ys[4] = {all.MinY, all.MaxY, all.MinY + t * (all.MaxY - all.MinY),
                          all.MinY + t * (all.MaxY - all.MinY)};
    for (int e = 0; e < 4; ++e) {
      double x = xs[e], y = ys[e];
      if (!fromWgs84->Transform(1, &x, &y)) continue;
      envelope.Merge(x, y);
      any = true;
    }
  }
  if (any) plan.layer->SetSpatialFilterRect(envelope.MinX, envelope.MinY, envelope.MaxX, envelope.MaxY);
}

// The CRS a layer is read in: --s_srs, else its own, else (when the source names none) WGS 84
// while its coordinates are longitude and latitude. A CRS the source names but GDAL does not
// know is refused rather than taken for WGS 84.
void planCrs(LayerPlan& plan, const OGRSpatialReference* given, const std::vector<std::string>& files,
             std::vector<std::string>& warnings) {
  const std::string layerName = plan.layer->GetName();
  const OGRSpatialReference* own = plan.layer->GetSpatialRef();
  if (given != nullptr) {
    plan.crs = *given;
  } else if (own != nullptr) {
    plan.crs = *own;
  } else {
    // A Shapefile's .prj that GDAL could not read leaves the layer without a CRS.
    for (const std::string& file : files) {
      std::filesystem::path path(file);
      if (path.stem() != layerName || lowerCase(path.extension().string()) != ".shp") continue;
      for (const char* extension : {".prj", ".PRJ"}) {
        VSIStatBufL status;
        path.replace_extension(extension);
        if (VSIStatL(path.c_str(), &status) == 0)
          fail("unknown CRS in " + path.string() + " (give --s_srs)");
      }
    }
    plan.crs = wgs84();
    plan.lonLatGuessed = true;
    OGREnvelope extent;
    if (plan.layer->GetExtent(&extent, FALSE) == OGRERR_NONE &&
        !(extent.MinX >= -180 && extent.MaxX <= 180 && extent.MinY >= -90 && extent.MaxY <= 90))
      fail(plan.source + " (layer " + layerName +
           ") has no CRS and its coordinates are not longitude and latitude: give --s_srs");
    warnings.push_back(plan.source + " (layer " + layerName +
                       ") has no CRS: read as WGS 84 longitude and latitude (--s_srs gives another)");
  }
  plan.crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  if (plan.lonLatGuessed) {
    plan.area = OGREnvelope();
    plan.area.Merge(-180, -90);
    plan.area.Merge(180, 90);
  } else {
    plan.area = plausibleArea(plan.crs);
  }
  OGRSpatialReference target = wgs84();
  if (!plan.crs.IsSame(&target)) {
    plan.toWgs84.reset(OGRCreateCoordinateTransformation(&plan.crs, &target));
    if (!plan.toWgs84)
      fail(gdalMessage("cannot turn the CRS of " + plan.source + " (layer " + layerName +
                       ") into WGS 84"));
  }
}

// Keeps GDAL's first failure message in the string the handler was pushed with: when a source
// does not open, the last message is often only a summary of it ("Failed to read GeoJSON data").
void CPL_STDCALL keepFirstFailure(CPLErr type, CPLErrorNum, const char* message) {
  auto* first = static_cast<std::string*>(CPLGetErrorHandlerUserData());
  if (type >= CE_Failure && first->empty() && message != nullptr) *first = message;
}

std::vector<SourcePlan> planSources(const ReadOptions& options, const OGREnvelope& all,
                                    std::vector<std::string>& warnings) {
  startGdal();
  double rangeValue = 0;
  const bool rangeIsField = !options.labelRange.empty() && !isNumber(options.labelRange, rangeValue);
  std::unique_ptr<OGRSpatialReference> given;
  if (!options.sourceCrs.empty())
    given = std::make_unique<OGRSpatialReference>(crsFromText(options.sourceCrs, "(--s_srs)"));
  std::vector<SourcePlan> plans;
  std::set<std::string> layersSeen;
  // Field names found in any layer read, lower case (OGR matches them without regard to case).
  std::set<std::string> fieldsSeen;
  for (const std::string& name : options.sources) {
    SourcePlan source;
    source.name = name;
    // "-" is standard input, as GDAL's /vsistdin/.
    const std::string openName = name == "-" ? "/vsistdin/" : name;
    CPLErrorReset();
    std::string firstFailure;
    CPLPushErrorHandlerEx(keepFirstFailure, &firstFailure);
    source.dataset.reset(static_cast<GDALDataset*>(
        GDALOpenEx(openName.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    CPLPopErrorHandler();
    if (!source.dataset) {
      const std::string context = "cannot open " + name + " as vector data";
      if (firstFailure.empty()) fail(gdalMessage(context));
      CPLErrorReset();
      std::replace(firstFailure.begin(), firstFailure.end(), '\n', ' ');
      fail(context + ": " + firstFailure);
    }
    CPLErrorReset();
    std::vector<std::string> files;
    char** fileList = source.dataset->GetFileList();
    for (char** file = fileList; file != nullptr && *file != nullptr; ++file) files.emplace_back(*file);
    CSLDestroy(fileList);
    std::vector<std::filesystem::path> inputs(files.begin(), files.end());
    inputs.emplace_back(name);
    for (const std::string& output : options.outputs) refuseInputAsOutput(output, inputs);
    const std::string driver = source.dataset->GetDriverName();
    source.interleaved = driver == "OSM";
    // GDAL reads a GeoJSON "crs" it does not know as WGS 84.
    if (driver == "GeoJSON" && !given) {
      const std::string crsName = geoJsonCrsName(name);
      if (!crsName.empty()) crsFromText(crsName, "in " + name + " (give --s_srs)");
    }
    for (OGRLayer* layer : source.dataset->GetLayers()) {
      const std::string layerName = layer->GetName();
      if (!options.layers.empty() &&
          std::find(options.layers.begin(), options.layers.end(), layerName) == options.layers.end())
        continue;
      layersSeen.insert(layerName);
      LayerPlan plan;
      plan.layer = layer;
      plan.source = name;
      planCrs(plan, given.get(), files, warnings);
      OGRFeatureDefn* definition = layer->GetLayerDefn();
      for (int k = 0; k < definition->GetFieldCount(); ++k)
        fieldsSeen.insert(lowerCase(definition->GetFieldDefn(k)->GetNameRef()));
      planFields(plan, options, rangeIsField);
      if (!options.where.empty() && layer->SetAttributeFilter(options.where.c_str()) != OGRERR_NONE)
        fail(gdalMessage("the --where filter \"" + options.where + "\" does not work on " + name));
      setSpatialFilter(plan, all);
      source.layers.push_back(std::move(plan));
    }
    plans.push_back(std::move(source));
  }
  for (const std::string& layer : options.layers)
    if (layersSeen.count(layer) == 0) fail("no layer \"" + layer + "\" in the sources");
  const auto needField = [&](const std::string& field, const std::string& use) {
    if (fieldsSeen.count(lowerCase(field)) == 0)
      fail("no field \"" + field + "\" (" + use + ") in the layers read");
  };
  for (const ColourRule& rule : options.colourRules) needField(rule.field, "--colour");
  if (!options.labelField.empty()) needField(options.labelField, "--label");
  if (!options.nameField.empty()) needField(options.nameField, "--name");
  if (rangeIsField) needField(options.labelRange, "--label-range");
  if (!options.labelRankField.empty()) needField(options.labelRankField, "--label-rank");
  if (!options.rankField.empty()) needField(options.rankField, "--rank");
  return plans;
}

// The first matching rule wins, then the record's own colour if it lies within the palette, then
// the default. Values are compared as text, so a rule value of 3 matches an integer field holding
// 3.
int colourOf(OGRFeature& record, const LayerPlan& plan, const ReadOptions& options) {
  for (std::size_t k = 0; k < options.colourRules.size(); ++k) {
    const int field = plan.ruleFields[k];
    if (field >= 0 && record.IsFieldSetAndNotNull(field) &&
        options.colourRules[k].value == record.GetFieldAsString(field))
      return options.colourRules[k].colour;
  }
  if (plan.ownColourField >= 0 && record.IsFieldSetAndNotNull(plan.ownColourField)) {
    const int colour = record.GetFieldAsInteger(plan.ownColourField);
    if (colour >= 0 && colour < PaletteColours) return colour;
  }
  return options.defaultColour;
}

// A progress line on standard error, redrawn at most a few times a second.
struct Progress {
  bool on = false;
  std::string name;
  long records = 0;
  long total = -1;  // records to read when the driver knows it cheaply
  std::chrono::steady_clock::time_point last{};
  void tick() {
    ++records;
    // The mask lets only every 1024th record through, so the clock is seldom asked.
    if (!on || (records & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(200)) return;
    last = now;
    if (total > 0) {
      constexpr int Width = 30;
      // 2048 records of 4096 fill 15 of the 30 places. The cap matters when the total was too low:
      // more than 30 would make the count of blanks negative.
      const long filled = std::min<long>(Width, records * Width / total);
      std::fprintf(stderr, "\rreading %s [%s%s] %ld%%", name.c_str(),
                   std::string(static_cast<std::size_t>(filled), '#').c_str(),
                   std::string(static_cast<std::size_t>(Width - filled), ' ').c_str(),
                   std::min<long>(100, records * 100 / total));
    } else {
      std::fprintf(stderr, "\rreading %s: %ld records", name.c_str(), records);
    }
    std::fflush(stderr);
  }
  void done() {
    // Nothing is drawn before the 1024th record, so after a shorter source there is nothing to
    // wipe.
    if (on && records >= 1024) std::fprintf(stderr, "\r%*s\r", static_cast<int>(name.size()) + 40, "");
  }
};

// What a read builds up: each target's result, with the slots its Features take.
struct ReadState {
  const ReadOptions& options;
  const std::vector<ReadTarget>& targets;
  const std::vector<OGREnvelope>& boxes;
  // A box across the antimeridian: the part past it as the data have it, and the longitude
  // that takes the data there into the box (0: none).
  const std::vector<OGREnvelope>& wrappedBoxes;
  const std::vector<double>& wrapShifts;
  const double* constantRange;  // --label-range as a number
  std::vector<ReadResult> results;
  std::vector<long> slots;         // slotsOf(results[t].features)
  std::vector<std::size_t> counted;  // Features already in `slots`
  long order = 0;
  ReadReport report;
};

// A record whose coordinates cannot be taken: skipped and counted, or (strict) the end of the read.
void refuseRecord(const OGRFeature& record, const LayerPlan& plan, ReadState& state,
                  const std::string& why) {
  if (!state.options.strict) {
    ++state.report.skippedRecords;
    return;
  }
  const std::string which =
      record.GetFID() == OGRNullFID ? "a record" : "record " + std::to_string(record.GetFID());
  fail(plan.source + ": " + which + " of layer " + plan.layer->GetName() + " " + why +
       " (without --strict it is skipped)");
}

// Labels of a higher rank come first, and on equal ranks the one read first.
bool rankedBefore(const ReadLabel& a, const ReadLabel& b) {
  return a.rank != b.rank ? a.rank > b.rank : a.order < b.order;
}

// Keeps the HostLabelLimit labels that rank first, as a heap whose top ranks last.
void keepLabel(ReadResult& result, ReadLabel label) {
  ++result.labelsRead;
  std::vector<ReadLabel>& labels = result.labels;
  if (labels.size() < static_cast<std::size_t>(HostLabelLimit)) {
    labels.push_back(std::move(label));
    std::push_heap(labels.begin(), labels.end(), rankedBefore);
  } else if (rankedBefore(label, labels.front())) {
    std::pop_heap(labels.begin(), labels.end(), rankedBefore);
    labels.back() = std::move(label);
    std::push_heap(labels.begin(), labels.end(), rankedBefore);
  }
}

// Fits a target's Features down once they take FitWhileReadingSlots, so that what is held stays
// bounded; the simplifier keeps the same points the map's own fitting would take first.
void fitWhileReading(ReadState& state, std::size_t t) {
  ReadResult& result = state.results[t];
  for (std::size_t f = state.counted[t]; f < result.features.size(); ++f)
    state.slots[t] += 1 + static_cast<long>(result.features[f].points.size());
  state.counted[t] = result.features.size();
  if (state.slots[t] <= FitWhileReadingSlots) return;
  chainLines(result.features);
  const SimplifyResult fitted = simplifyToBudget(result.features, FitWhileReadingSlots / 2,
                                                 std::numeric_limits<long>::max());
  result.pointsDropped += fitted.pointsDropped;
  result.featuresDropped += fitted.featuresDropped;
  result.maxDeviation += fitted.maxDeviation;
  state.slots[t] = fitted.slotsAfter;
  state.counted[t] = result.features.size();
}

// Whether a place lies in a target's box (edges included), directly or past the antimeridian;
// `lon` becomes the longitude the box has it at.
bool placeInBox(const ReadState& state, std::size_t t, double& lon, double lat) {
  const ReadTarget& target = state.targets[t];
  if (lat < target.south || lat > target.north) return false;
  if (lon >= target.west && lon <= target.east) return true;
  const double moved = lon + state.wrapShifts[t];
  if (state.wrapShifts[t] == 0 || moved < target.west || moved > target.east) return false;
  lon = moved;
  return true;
}

// A line clipped to a box across the antimeridian: its longitudes made continuous (a step of
// more than 180 degrees goes the short way round, across the antimeridian), then clipped as they
// are and moved by 360 degrees, so that the part on either side of 180 degrees is taken.
void clipAcrossAntimeridian(const OGRLineString& line, ReadState& state, std::size_t t,
                            const MapFeature& style) {
  OGRLineString continuous(line);
  for (int k = 1; k < continuous.getNumPoints(); ++k) {
    const double step = continuous.getX(k) - continuous.getX(k - 1);
    if (std::fabs(step) > 180)
      continuous.setPoint(k, continuous.getX(k) - 360 * std::round(step / 360), continuous.getY(k));
  }
  clipLine(continuous, state.boxes[t], state.targets[t], style, state.results[t]);
  OGREnvelope envelope;
  continuous.getEnvelope(&envelope);
  if (!envelope.Intersects(state.wrappedBoxes[t])) return;
  for (int k = 0; k < continuous.getNumPoints(); ++k)
    continuous.setPoint(k, continuous.getX(k) + state.wrapShifts[t], continuous.getY(k));
  clipLine(continuous, state.boxes[t], state.targets[t], style, state.results[t]);
}

// The points of a Feature of one point (as vikomap's export writes it), each a Feature of its own.
void addPointFeatures(const std::vector<const OGRPoint*>& points, std::size_t t,
                      const MapFeature& style, ReadState& state) {
  for (const OGRPoint* point : points) {
    double lon = point->getX();
    if (!placeInBox(state, t, lon, point->getY())) continue;
    MapPixel pixel = pixelOf(state.targets[t].header, lon, point->getY());
    if (pixel.x == 0) pixel.x = 1;
    ReadResult& result = state.results[t];
    MapFeature feature = style;
    feature.points = {pixel};
    result.features.push_back(std::move(feature));
    ++result.featuresRead;
    ++result.pointsRead;
    ++result.sourcePoints;
  }
}

void readRecord(OGRFeature& record, LayerPlan& plan, ReadState& state) {
  const ReadOptions& options = state.options;
  const std::vector<ReadTarget>& targets = state.targets;
  OGRGeometry* geometry = record.GetGeometryRef();
  if (geometry == nullptr || geometry->IsEmpty()) return;
  // Checked before any reprojection: GDAL's can spin for ever on such values.
  switch (placesOf(*geometry, plan.area)) {
    case Places::Within:
      break;
    case Places::NotFinite:
      return refuseRecord(record, plan, state, "has a coordinate that is not finite");
    case Places::Outside:
      if (plan.lonLatGuessed)
        fail(plan.source + " (layer " + plan.layer->GetName() +
             ") has no CRS and its coordinates are not longitude and latitude: give --s_srs");
      return refuseRecord(record, plan, state,
                          "has coordinates far outside the area of use of " + crsLabel(plan.crs));
  }
  if (plan.toWgs84 && geometry->transform(plan.toWgs84.get()) != OGRERR_NONE) {
    CPLErrorReset();
    return refuseRecord(record, plan, state, "has coordinates that do not turn into WGS 84");
  }
  // vikomap's own export says what each record is; a name it leaves empty stays empty.
  const std::string kind = plan.kindField >= 0 && record.IsFieldSetAndNotNull(plan.kindField)
                               ? record.GetFieldAsString(plan.kindField)
                               : "";
  const bool ownFeature = kind == "feature", ownLabel = kind == "label";
  const bool named = plan.nameField >= 0 && record.IsFieldSetAndNotNull(plan.nameField) &&
                     *record.GetFieldAsString(plan.nameField) != '\0';
  const std::string name = named ? mapText(record.GetFieldAsString(plan.nameField), false)
                           : ownFeature ? std::string()
                                        : mapText(plan.layer->GetName(), false);
  std::vector<const OGRLineString*> lines;
  std::vector<std::unique_ptr<OGRGeometry>> owned;
  if (!ownLabel) collectLines(*geometry, lines, owned);
  std::vector<const OGRPoint*> points;
  collectPoints(*geometry, points);
  MapFeature style;  // what the record's Features share
  style.colour = lines.empty() && !ownFeature ? 0 : colourOf(record, plan, options);
  // The map keeps a few columns of a name: a long one is not held for nothing.
  style.name = name.substr(0, MaxLineEntryLength);
  if (plan.featureRankField >= 0) {
    // Without a value a Feature ranks last.
    style.rank = -std::numeric_limits<double>::infinity();
    if (record.IsFieldSetAndNotNull(plan.featureRankField)) {
      const double value = record.GetFieldAsDouble(plan.featureRankField);
      if (std::isfinite(value)) style.rank = options.rankAscending ? -value : value;
    }
  }
  style.asDrawn = plan.ownColourField >= 0;
  for (std::size_t t = 0; t < targets.size(); ++t) {
    for (const OGRLineString* line : lines) {
      if (state.wrapShifts[t] != 0) clipAcrossAntimeridian(*line, state, t, style);
      else clipLine(*line, state.boxes[t], targets[t], style, state.results[t]);
    }
    if (ownFeature) addPointFeatures(points, t, style, state);
    fitWhileReading(state, t);
  }
  if (ownFeature) return;
  // Labels: the field --label names, else the text of vikomap's own label records.
  const int textField = plan.labelField >= 0 ? plan.labelField : ownLabel ? plan.textField : -1;
  if (textField < 0 || !record.IsFieldSetAndNotNull(textField)) return;
  const std::string text = labelTextFor(record.GetFieldAsString(textField));
  if (text.find_first_not_of(' ') == std::string::npos) return;
  int rangeField = plan.rangeField;
  if (rangeField < 0 && ownLabel && options.labelRange.empty()) rangeField = plan.showRangeField;
  for (const OGRPoint* point : points) {
    ++state.order;
    for (std::size_t t = 0; t < targets.size(); ++t) {
      double lon = point->getX();
      const double lat = point->getY();
      if (!placeInBox(state, t, lon, lat)) continue;
      ReadLabel label;
      label.text = text;
      label.lat = static_cast<float>(lat);
      label.lon = static_cast<float>(-lon);
      if (rangeField >= 0 && record.IsFieldSetAndNotNull(rangeField)) {
        label.showRange = static_cast<float>(record.GetFieldAsDouble(rangeField));
        label.rangeGiven = true;
      } else if (state.constantRange != nullptr) {
        label.showRange = static_cast<float>(*state.constantRange);
        label.rangeGiven = true;
      }
      if (plan.rankField >= 0 && record.IsFieldSetAndNotNull(plan.rankField))
        label.rank = record.GetFieldAsDouble(plan.rankField);
      label.order = state.order;
      keepLabel(state.results[t], std::move(label));
    }
  }
}

// Where the sources' data lie, in WGS 84, from each layer's extent.
void findExtent(std::vector<SourcePlan>& sources, ReadReport& report) {
  OGREnvelope extent;
  for (SourcePlan& source : sources)
    for (LayerPlan& plan : source.layers) {
      plan.layer->SetSpatialFilter(nullptr);
      OGREnvelope layerExtent;
      if (plan.layer->GetExtent(&layerExtent, TRUE) != OGRERR_NONE) continue;
      if (plan.toWgs84 &&
          !plan.toWgs84->TransformBounds(layerExtent.MinX, layerExtent.MinY, layerExtent.MaxX,
                                         layerExtent.MaxY, &layerExtent.MinX, &layerExtent.MinY,
                                         &layerExtent.MaxX, &layerExtent.MaxY, 21))
        continue;
      extent.Merge(layerExtent);
    }
  CPLErrorReset();
  if (!extent.IsInit()) return;
  report.extentKnown = true;
  report.extentWest = extent.MinX;
  report.extentEast = extent.MaxX;
  report.extentSouth = extent.MinY;
  report.extentNorth = extent.MaxY;
}

}  // namespace

ColourRule parseColourRule(const std::string& text) {
  // The first '=' and the last ':' are the separators, so the value may hold colons: "kind=a:b:4"
  // gives field kind, value a:b and colour 4. A last colon before the '=' is refused, which keeps
  // the length taken below from wrapping.
  const std::size_t equals = text.find('=');
  const std::size_t colon = text.rfind(':');
  ColourRule rule;
  if (equals == std::string::npos || equals == 0 || colon == std::string::npos || colon < equals)
    fail("bad --colour rule \"" + text + "\" (give FIELD=VALUE:COLOUR)");
  rule.field = text.substr(0, equals);
  rule.value = text.substr(equals + 1, colon - equals - 1);
  // colourFromText fills rule.colour before it is compared with 0, so the order of the two tests
  // matters.
  if (!colourFromText(text.substr(colon + 1), rule.colour) || rule.colour == 0)
    fail("bad colour in --colour rule \"" + text + "\" (1 to 15 or a name such as light red)");
  return rule;
}

std::string labelTextFor(const std::string& text) { return mapText(text, true); }

std::vector<ReadResult> readSources(const ReadOptions& options,
                                    const std::vector<ReadTarget>& targets, ReadReport* report) {
  OGREnvelope all;
  std::vector<OGREnvelope> boxes(targets.size()), wrappedBoxes(targets.size());
  std::vector<double> wrapShifts(targets.size(), 0);
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const ReadTarget& target = targets[t];
    boxes[t].Merge(target.west, target.south);
    boxes[t].Merge(target.east, target.north);
    all.Merge(boxes[t]);
    // A box past 180 degrees east (or west) takes the data on the other side of the antimeridian.
    if (target.east > 180) wrapShifts[t] = 360;
    if (target.west < -180) wrapShifts[t] = -360;
    if (wrapShifts[t] == 0) continue;
    wrappedBoxes[t].Merge(target.west - wrapShifts[t], target.south);
    wrappedBoxes[t].Merge(target.east - wrapShifts[t], target.north);
    all.Merge(wrappedBoxes[t]);
  }
  // --label-range as a number is every label's show range; as a field name, each record's.
  double rangeValue = 0;
  const double* constantRange = isNumber(options.labelRange, rangeValue) ? &rangeValue : nullptr;
  ReadState state{options, targets, boxes, wrappedBoxes, wrapShifts, constantRange,
                  std::vector<ReadResult>(targets.size()),
                  std::vector<long>(targets.size(), 1), std::vector<std::size_t>(targets.size(), 0),
                  0, ReadReport{}};
  std::vector<SourcePlan> sources = planSources(options, all, state.report.warnings);
  for (SourcePlan& source : sources) {
    Progress progress;
    progress.on = options.progress;
    progress.name = source.name;
    if (progress.on && !source.interleaved) {
      progress.total = 0;
      for (LayerPlan& plan : source.layers) {
        const GIntBig count = plan.layer->GetFeatureCount(FALSE);
        if (count < 0) {
          progress.total = -1;
          break;
        }
        progress.total += static_cast<long>(count);
      }
    }
    if (source.interleaved) {
      source.dataset->ResetReading();
      for (;;) {
        OGRLayer* layer = nullptr;
        std::unique_ptr<OGRFeature> record(source.dataset->GetNextFeature(&layer, nullptr, nullptr, nullptr));
        if (!record) break;
        progress.tick();
        for (LayerPlan& plan : source.layers)
          if (plan.layer == layer) readRecord(*record, plan, state);
      }
    } else {
      for (LayerPlan& plan : source.layers) {
        plan.layer->ResetReading();
        while (std::unique_ptr<OGRFeature> record{plan.layer->GetNextFeature()}) {
          progress.tick();
          readRecord(*record, plan, state);
        }
      }
    }
    progress.done();
  }
  for (ReadResult& result : state.results) {
    chainLines(result.features);
    shareBorders(result.features);
  }
  bool nothing = true;
  for (const ReadResult& result : state.results)
    nothing = nothing && result.features.empty() && result.labels.empty();
  if (nothing) findExtent(sources, state.report);
  // The labels kept, in the sources' order.
  for (ReadResult& result : state.results)
    std::sort(result.labels.begin(), result.labels.end(),
              [](const ReadLabel& a, const ReadLabel& b) { return a.order < b.order; });
  if (report != nullptr) *report = std::move(state.report);
  return std::move(state.results);
}

namespace {

std::uint32_t pixelKey(MapPixel p) {
  return static_cast<std::uint32_t>(static_cast<std::uint16_t>(p.x)) << 16 |
         static_cast<std::uint16_t>(p.y);
}

bool isOpen(const MapFeature& feature) {
  return !feature.asDrawn && !samePixel(feature.points.front(), feature.points.back());
}

}  // namespace

void chainLines(std::vector<MapFeature>& features) {
  // The open Features ending on each pixel, in the order read.
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> ends;
  for (std::size_t f = 0; f < features.size(); ++f) {
    if (!isOpen(features[f])) continue;
    ends[pixelKey(features[f].points.front())].push_back(f);
    ends[pixelKey(features[f].points.back())].push_back(f);
  }
  std::vector<bool> used(features.size(), false);
  // The first unused Feature like `chain` with an end on `at`, turned to begin there.
  const auto continuation = [&](const MapFeature& chain, MapPixel at) -> MapFeature* {
    const auto found = ends.find(pixelKey(at));
    if (found == ends.end()) return nullptr;
    for (std::size_t g : found->second) {
      MapFeature& next = features[g];
      if (used[g] || next.colour != chain.colour || next.name != chain.name) continue;
      used[g] = true;
      if (!samePixel(next.points.front(), at))
        std::reverse(next.points.begin(), next.points.end());
      return &next;
    }
    return nullptr;
  };
  std::vector<MapFeature> chained;
  for (std::size_t f = 0; f < features.size(); ++f) {
    if (used[f]) continue;
    used[f] = true;
    MapFeature chain = std::move(features[f]);
    if (isOpen(chain)) {
      for (bool atEnd : {true, false}) {
        if (!atEnd) std::reverse(chain.points.begin(), chain.points.end());
        while (!samePixel(chain.points.front(), chain.points.back())) {
          MapFeature* next = continuation(chain, chain.points.back());
          if (next == nullptr) break;
          chain.points.insert(chain.points.end(), next->points.begin() + 1, next->points.end());
          chain.rank = std::max(chain.rank, next->rank);
        }
        if (!atEnd) std::reverse(chain.points.begin(), chain.points.end());
      }
    }
    chained.push_back(std::move(chain));
  }
  features = std::move(chained);
}

namespace {

// A segment between two pixels, either way round, of one colour.
struct SegmentKey {
  std::uint64_t pixels;
  int colour;
  bool operator==(const SegmentKey&) const = default;
};
struct SegmentHash {
  std::size_t operator()(const SegmentKey& key) const {
    return std::hash<std::uint64_t>()(key.pixels * 31 + static_cast<std::uint64_t>(key.colour));
  }
};
SegmentKey segmentKey(MapPixel a, MapPixel b, int colour) {
  std::uint64_t first = pixelKey(a), second = pixelKey(b);
  if (first > second) std::swap(first, second);
  return {first << 32 | second, colour};
}

// Who draws a segment: how many times, and a sum of a mix of their indexes (equal for the same
// Features, and for others only by a coincidence of 64 bits).
struct Owners {
  long count = 0;
  std::uint64_t mix = 0;
  bool operator==(const Owners&) const = default;
};
std::uint64_t mixOf(std::size_t f) {
  std::uint64_t z = static_cast<std::uint64_t>(f) + 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

// A run of pixels the same either way round: the smaller of it and its reverse, as bytes.
std::string runKey(const std::vector<MapPixel>& points, std::size_t from, std::size_t to, int colour) {
  std::string forward, backward;
  for (std::size_t k = from; k <= to; ++k)
    forward.append(reinterpret_cast<const char*>(&points[k]), sizeof(MapPixel));
  for (std::size_t k = to + 1; k-- > from;)
    backward.append(reinterpret_cast<const char*>(&points[k]), sizeof(MapPixel));
  return std::to_string(colour) + ":" + std::min(forward, backward);
}

}  // namespace

void shareBorders(std::vector<MapFeature>& features) {
  std::unordered_map<SegmentKey, Owners, SegmentHash> owners;
  bool anyShared = false;
  for (std::size_t f = 0; f < features.size(); ++f) {
    if (features[f].asDrawn) continue;
    const std::vector<MapPixel>& points = features[f].points;
    for (std::size_t k = 0; k + 1 < points.size(); ++k) {
      Owners& segment = owners[segmentKey(points[k], points[k + 1], features[f].colour)];
      anyShared = anyShared || segment.count > 0;
      ++segment.count;
      segment.mix += mixOf(f);
    }
  }
  if (!anyShared) return;
  std::unordered_set<std::string> runsSeen;
  std::vector<MapFeature> shared;
  for (std::size_t f = 0; f < features.size(); ++f) {
    MapFeature& feature = features[f];
    std::vector<MapPixel>& points = feature.points;
    std::vector<Owners> segments;
    if (!feature.asDrawn)
      for (std::size_t k = 0; k + 1 < points.size(); ++k)
        segments.push_back(owners.at(segmentKey(points[k], points[k + 1], feature.colour)));
    if (std::all_of(segments.begin(), segments.end(), [](const Owners& o) { return o.count == 1; })) {
      shared.push_back(std::move(feature));
      continue;
    }
    // Cuts where the owners change; a closed Feature turned to begin at one (or, cut nowhere, at
    // its least pixel, so that the same ring of another Feature reads the same).
    const bool closed = samePixel(points.front(), points.back());
    std::vector<std::size_t> cuts;
    for (std::size_t k = 1; k < segments.size(); ++k)
      if (!(segments[k - 1] == segments[k])) cuts.push_back(k);
    if (closed) {
      std::size_t start = 0;  // when the owners change at the ends, they are a cut already
      if (!cuts.empty()) {
        if (segments.front() == segments.back()) start = cuts.front();
      } else {
        for (std::size_t k = 1; k + 1 < points.size(); ++k)
          if (pixelKey(points[k]) < pixelKey(points[start])) start = k;
      }
      if (start > 0) {
        points.pop_back();
        std::rotate(points.begin(), points.begin() + static_cast<long>(start), points.end());
        points.push_back(points.front());
        std::rotate(segments.begin(), segments.begin() + static_cast<long>(start), segments.end());
        cuts.clear();
        for (std::size_t k = 1; k < segments.size(); ++k)
          if (!(segments[k - 1] == segments[k])) cuts.push_back(k);
      }
    }
    // The runs between cuts; a shared one already kept by an earlier Feature (or earlier in
    // this one) is left out.
    std::vector<std::size_t> bounds = {0};
    bounds.insert(bounds.end(), cuts.begin(), cuts.end());
    bounds.push_back(points.size() - 1);
    std::vector<bool> keep(bounds.size() - 1, true);
    for (std::size_t r = 0; r + 1 < bounds.size(); ++r)
      if (segments[bounds[r]].count > 1)
        keep[r] = runsSeen.insert(runKey(points, bounds[r], bounds[r + 1], feature.colour)).second;
    // The runs kept, joined where they follow each other; a closed Feature whose runs are all
    // kept stays whole, and one with a run left out goes on from after it.
    std::size_t first = 0;
    if (closed) {
      const auto gap = std::find(keep.begin(), keep.end(), false);
      if (gap != keep.end()) first = static_cast<std::size_t>(gap - keep.begin()) + 1;
    }
    const std::size_t runs = keep.size();
    MapFeature piece;
    const auto flush = [&] {
      if (piece.points.size() >= 2) {
        if (!piece.joints.empty() && piece.joints.back() + 1 == piece.points.size())
          piece.joints.pop_back();
        shared.push_back(std::move(piece));
      }
      piece = MapFeature();
    };
    for (std::size_t n = 0; n < runs; ++n) {
      const std::size_t r = (first + n) % runs;
      if (!keep[r]) {
        flush();
        continue;
      }
      if (piece.points.empty()) {
        piece.colour = feature.colour;
        piece.name = feature.name;
        piece.rank = feature.rank;
        piece.points.push_back(points[bounds[r]]);
      }
      piece.points.insert(piece.points.end(), points.begin() + static_cast<long>(bounds[r]) + 1,
                          points.begin() + static_cast<long>(bounds[r + 1]) + 1);
      piece.joints.push_back(static_cast<std::uint32_t>(piece.points.size() - 1));
    }
    flush();
  }
  features = std::move(shared);
}
