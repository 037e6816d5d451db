#include "vikomap/vector_import.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include <ogrsf_frmts.h>

#include "platform/keyboard.h"
#include "platform/line_entry.h"
#include "vikomap/colours.h"
#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"

namespace {

struct TransformDeleter {
  void operator()(OGRCoordinateTransformation* transform) const {
    OGRCoordinateTransformation::DestroyCT(transform);
  }
};
using TransformHandle = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// A layer with what reading it needs: its transformation and its field indexes.
struct LayerPlan {
  OGRLayer* layer = nullptr;
  TransformHandle toWgs84;  // null: the layer is in WGS 84 already (or has no CRS)
  int nameField = -1;
  int ownColourField = -1;  // a "colour" field as vikomap's own export writes it
  std::vector<int> ruleFields;
  int labelField = -1;
  int rangeField = -1;
  int rankField = -1;
};

struct BoxGeometry {
  OGRPolygon polygon;
  OGREnvelope envelope;
};

// A line part in WGS 84 added to one target's Features: pixels, X = 0 moved to 1 (0 marks the
// FeatureStart), a pixel stored once when repeated, kept only with two distinct pixels.
void addLine(const OGRLineString& line, const ReadTarget& target, int colour,
             const std::string& name, ReadResult& result) {
  MapFeature feature;
  feature.colour = colour;
  feature.name = name;
  const int count = line.getNumPoints();
  feature.points.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    MapPixel pixel = toMapPixel(target.header, static_cast<float>(line.getY(k)),
                                static_cast<float>(-line.getX(k)));
    if (pixel.x == 0) pixel.x = 1;
    if (!feature.points.empty() && feature.points.back().x == pixel.x &&
        feature.points.back().y == pixel.y)
      continue;
    feature.points.push_back(pixel);
  }
  result.sourcePoints += count;
  if (feature.points.size() >= 2) result.features.push_back(std::move(feature));
}

// The line parts of a geometry: lines as they are, polygons as the outlines of their rings.
void collectLines(const OGRGeometry& geometry, std::vector<const OGRLineString*>& lines,
                  std::vector<std::unique_ptr<OGRGeometry>>& owned) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbLineString || type == wkbLinearRing) {
    lines.push_back(geometry.toLineString());
  } else if (type == wkbPolygon) {
    // Rings run one way whatever the format stores (Shapefiles turn them round): the outline
    // anticlockwise, the holes clockwise, as GeoJSON has them.
    // The ring as a plain line: GEOS clips lines, not rings.
    bool outline = true;
    for (const OGRLinearRing* ring : *geometry.toPolygon()) {
      auto oriented = std::make_unique<OGRLineString>();
      oriented->addSubLineString(ring);
      if (ring->isClockwise() == outline) oriented->reversePoints();
      lines.push_back(oriented.get());
      owned.push_back(std::move(oriented));
      outline = false;
    }
  } else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection)) {
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) collectLines(*part, lines, owned);
  } else if (OGR_GT_IsCurve(type) || OGR_GT_IsSurface(type)) {
    // Curves are read as the lines that approximate them.
    owned.emplace_back(geometry.getLinearGeometry());
    if (owned.back()) collectLines(*owned.back(), lines, owned);
  }
}

void collectPoints(const OGRGeometry& geometry, std::vector<const OGRPoint*>& points) {
  const OGRwkbGeometryType type = wkbFlatten(geometry.getGeometryType());
  if (type == wkbPoint) points.push_back(geometry.toPoint());
  else if (OGR_GT_IsSubClassOf(type, wkbGeometryCollection))
    for (const OGRGeometry* part : *geometry.toGeometryCollection()) collectPoints(*part, points);
}

// One line part clipped to one box: the pieces inside, in their order along the line; pieces
// that the overlay split where the line touches itself are joined again.
void clipLine(const OGRLineString& line, const BoxGeometry& box, const ReadTarget& target,
              int colour, const std::string& name, ReadResult& result) {
  OGREnvelope envelope;
  line.getEnvelope(&envelope);
  if (!envelope.Intersects(box.envelope)) return;
  if (box.envelope.Contains(envelope)) {
    addLine(line, target, colour, name, result);
    return;
  }
  std::unique_ptr<OGRGeometry> inside(line.Intersection(&box.polygon));
  if (!inside) return;
  std::vector<const OGRLineString*> pieces;
  std::vector<std::unique_ptr<OGRGeometry>> owned;
  collectLines(*inside, pieces, owned);
  const auto meets = [](const OGRLineString& a, const OGRLineString& b) {
    return a.getX(a.getNumPoints() - 1) == b.getX(0) && a.getY(a.getNumPoints() - 1) == b.getY(0);
  };
  std::vector<OGRLineString> joined;
  for (const OGRLineString* piece : pieces) {
    if (piece->getNumPoints() < 2) continue;
    if (!joined.empty() && meets(joined.back(), *piece)) joined.back().addSubLineString(piece, 1);
    else joined.push_back(*piece);
  }
  // A closed line that starts inside the box: its last piece runs on into its first.
  if (joined.size() > 1 && line.get_IsClosed() && meets(joined.back(), joined.front())) {
    joined.back().addSubLineString(&joined.front(), 1);
    joined.front() = std::move(joined.back());
    joined.pop_back();
  }
  for (const OGRLineString& piece : joined) addLine(piece, target, colour, name, result);
}

bool isNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The layers to read from each source, each checked against the options.
struct SourcePlan {
  std::string name;
  DatasetHandle dataset;
  std::vector<LayerPlan> layers;
  bool interleaved = false;  // OSM: records come through the dataset, layer after layer mixed
};

void planFields(LayerPlan& plan, const ReadOptions& options, bool rangeIsField) {
  OGRFeatureDefn* definition = plan.layer->GetLayerDefn();
  plan.nameField = definition->GetFieldIndex("name");
  const int colourField = definition->GetFieldIndex("colour");
  if (colourField >= 0 && definition->GetFieldDefn(colourField)->GetType() == OFTInteger)
    plan.ownColourField = colourField;
  for (const ColourRule& rule : options.colourRules)
    plan.ruleFields.push_back(definition->GetFieldIndex(rule.field.c_str()));
  if (!options.labelField.empty()) plan.labelField = definition->GetFieldIndex(options.labelField.c_str());
  if (rangeIsField) plan.rangeField = definition->GetFieldIndex(options.labelRange.c_str());
  if (!options.labelRankField.empty())
    plan.rankField = definition->GetFieldIndex(options.labelRankField.c_str());
}

// The spatial filter of a layer: the targets' boxes together, in the layer's own CRS.
void setSpatialFilter(LayerPlan& plan, const OGREnvelope& all) {
  const OGRSpatialReference* reference = plan.layer->GetSpatialRef();
  if (reference == nullptr || !plan.toWgs84) {
    plan.layer->SetSpatialFilterRect(all.MinX, all.MinY, all.MaxX, all.MaxY);
    return;
  }
  OGRSpatialReference source = *reference;
  source.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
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

std::vector<SourcePlan> planSources(const ReadOptions& options, const OGREnvelope& all) {
  startGdal();
  double rangeValue = 0;
  const bool rangeIsField = !options.labelRange.empty() && !isNumber(options.labelRange, rangeValue);
  std::vector<SourcePlan> plans;
  std::set<std::string> layersSeen;
  // Field names found in any layer read, lower case (OGR matches them without regard to case).
  std::set<std::string> fieldsSeen;
  for (const std::string& name : options.sources) {
    SourcePlan source;
    source.name = name;
    CPLErrorReset();
    source.dataset.reset(static_cast<GDALDataset*>(
        GDALOpenEx(name.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr)));
    if (!source.dataset) fail(gdalMessage("cannot open " + name + " as vector data"));
    const char* driver = source.dataset->GetDriverName();
    source.interleaved = driver != nullptr && std::string(driver) == "OSM";
    for (OGRLayer* layer : source.dataset->GetLayers()) {
      const std::string layerName = layer->GetName();
      if (!options.layers.empty() &&
          std::find(options.layers.begin(), options.layers.end(), layerName) == options.layers.end())
        continue;
      layersSeen.insert(layerName);
      LayerPlan plan;
      plan.layer = layer;
      if (const OGRSpatialReference* reference = layer->GetSpatialRef()) {
        OGRSpatialReference sourceReference = *reference;
        sourceReference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
        OGRSpatialReference target = wgs84();
        if (!sourceReference.IsSame(&target)) {
          plan.toWgs84.reset(OGRCreateCoordinateTransformation(&sourceReference, &target));
          if (!plan.toWgs84)
            fail(gdalMessage("cannot turn the CRS of " + name + " (layer " + layerName +
                             ") into WGS 84"));
        }
      }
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
  if (rangeIsField) needField(options.labelRange, "--label-range");
  if (!options.labelRankField.empty()) needField(options.labelRankField, "--label-rank");
  return plans;
}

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
    if (!on || (records & 1023) != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(200)) return;
    last = now;
    if (total > 0) {
      constexpr int Width = 30;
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
    if (on && records >= 1024) std::fprintf(stderr, "\r%*s\r", static_cast<int>(name.size()) + 40, "");
  }
};

void readRecord(OGRFeature& record, LayerPlan& plan, const ReadOptions& options,
                const double* constantRange,
                const std::vector<ReadTarget>& targets, const std::vector<BoxGeometry>& boxes,
                std::vector<ReadResult>& results, long& order) {
  OGRGeometry* geometry = record.GetGeometryRef();
  if (geometry == nullptr || geometry->IsEmpty()) return;
  if (plan.toWgs84 && geometry->transform(plan.toWgs84.get()) != OGRERR_NONE) return;
  const std::string name = plan.nameField >= 0 && record.IsFieldSetAndNotNull(plan.nameField) &&
                                   *record.GetFieldAsString(plan.nameField) != '\0'
                               ? record.GetFieldAsString(plan.nameField)
                               : plan.layer->GetName();
  std::vector<const OGRLineString*> lines;
  std::vector<std::unique_ptr<OGRGeometry>> owned;
  collectLines(*geometry, lines, owned);
  if (!lines.empty()) {
    const int colour = colourOf(record, plan, options);
    for (std::size_t t = 0; t < targets.size(); ++t)
      for (const OGRLineString* line : lines) clipLine(*line, boxes[t], targets[t], colour, name, results[t]);
  }
  if (plan.labelField < 0 || !record.IsFieldSetAndNotNull(plan.labelField)) return;
  const std::string text = labelTextFor(record.GetFieldAsString(plan.labelField));
  if (text.find_first_not_of(' ') == std::string::npos) return;
  std::vector<const OGRPoint*> points;
  collectPoints(*geometry, points);
  for (const OGRPoint* point : points) {
    ++order;
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const ReadTarget& target = targets[t];
      const double lon = point->getX(), lat = point->getY();
      if (lon < target.west || lon > target.east || lat < target.south || lat > target.north)
        continue;
      ReadLabel label;
      label.text = text;
      label.lat = static_cast<float>(lat);
      label.lon = static_cast<float>(-lon);
      if (plan.rangeField >= 0 && record.IsFieldSetAndNotNull(plan.rangeField)) {
        label.showRange = static_cast<float>(record.GetFieldAsDouble(plan.rangeField));
        label.rangeGiven = true;
      } else if (constantRange != nullptr) {
        label.showRange = static_cast<float>(*constantRange);
        label.rangeGiven = true;
      }
      if (plan.rankField >= 0 && record.IsFieldSetAndNotNull(plan.rankField))
        label.rank = record.GetFieldAsDouble(plan.rankField);
      label.order = order;
      results[t].labels.push_back(std::move(label));
    }
  }
}

}  // namespace

ColourRule parseColourRule(const std::string& text) {
  const std::size_t equals = text.find('=');
  const std::size_t colon = text.rfind(':');
  ColourRule rule;
  if (equals == std::string::npos || equals == 0 || colon == std::string::npos || colon < equals)
    fail("bad --colour rule \"" + text + "\" (give FIELD=VALUE:COLOUR)");
  rule.field = text.substr(0, equals);
  rule.value = text.substr(equals + 1, colon - equals - 1);
  if (!colourFromText(text.substr(colon + 1), rule.colour) || rule.colour == 0)
    fail("bad colour in --colour rule \"" + text + "\" (1 to 15 or a name such as light red)");
  return rule;
}

std::string labelTextFor(const std::string& text) {
  std::string result = text.substr(0, MaxLineEntryLength);
  for (char& c : result)
    if (c == ',' || c == '\r' || c == '\n' || c == 26) c = ' ';
  return result;
}

std::vector<ReadResult> readSources(const ReadOptions& options,
                                    const std::vector<ReadTarget>& targets) {
  OGREnvelope all;
  std::vector<BoxGeometry> boxes(targets.size());
  for (std::size_t t = 0; t < targets.size(); ++t) {
    const ReadTarget& target = targets[t];
    OGRLinearRing ring;
    ring.addPoint(target.west, target.south);
    ring.addPoint(target.east, target.south);
    ring.addPoint(target.east, target.north);
    ring.addPoint(target.west, target.north);
    ring.addPoint(target.west, target.south);
    boxes[t].polygon.addRing(&ring);
    boxes[t].polygon.getEnvelope(&boxes[t].envelope);
    all.Merge(boxes[t].envelope);
  }
  std::vector<SourcePlan> sources = planSources(options, all);
  // --label-range as a number is every label's show range; as a field name, each record's.
  double rangeValue = 0;
  const double* constantRange = isNumber(options.labelRange, rangeValue) ? &rangeValue : nullptr;
  std::vector<ReadResult> results(targets.size());
  long order = 0;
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
          if (plan.layer == layer) readRecord(*record, plan, options, constantRange, targets, boxes, results, order);
      }
    } else {
      for (LayerPlan& plan : source.layers) {
        plan.layer->ResetReading();
        while (std::unique_ptr<OGRFeature> record{plan.layer->GetNextFeature()}) {
          progress.tick();
          readRecord(*record, plan, options, constantRange, targets, boxes, results, order);
        }
      }
    }
    progress.done();
  }
  return results;
}
