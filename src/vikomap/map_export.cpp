#include "vikomap/map_export.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <vector>

#include <unistd.h>

#include <ogrsf_frmts.h>

#include "map/number_text.h"
#include "vikomap/colours.h"
#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_features.h"
#include "vikomap/same_file.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

namespace {

void addField(OGRLayer& layer, const char* name, OGRFieldType type) {
  OGRFieldDefn field(name, type);
  if (layer.CreateField(&field) != OGRERR_NONE)
    fail(gdalMessage(std::string("cannot add the field ") + name));
}

// Layers as GIS tools expect them: GeoJSON as RFC 7946 (no `crs` member, WGS 84 implied), a
// Shapefile with its `.cpg` saying UTF-8.
char** layerCreationOptions(const std::string& driver) {
  char** options = nullptr;
  if (driver == "GeoJSON") options = CSLSetNameValue(options, "RFC7946", "YES");
  if (driver == "ESRI Shapefile") options = CSLSetNameValue(options, "ENCODING", "UTF-8");
  return options;
}

OGRLayer& createLayer(GDALDataset& dataset, const std::string& name, OGRwkbGeometryType type) {
  OGRSpatialReference reference = wgs84();
  char** options = layerCreationOptions(dataset.GetDriverName());
  OGRLayer* layer = dataset.CreateLayer(name.c_str(), &reference, type, options);
  CSLDestroy(options);
  if (layer == nullptr) fail(gdalMessage("cannot create the layer " + name));
  return *layer;
}

// How a driver takes the two kinds of record.
struct DriverForm {
  bool oneLayer = false;        // GeoJSON: one FeatureCollection with a `kind` property
  bool filePerLayer = false;    // Shapefile, FlatGeobuf: OUT and OUT_labels in one directory
  bool labelsFirst = false;     // GPX: waypoints before routes
  bool namedLabels = false;     // GPX, KML: a point's text is shown as its name
  bool shortFieldNames = false; // Shapefile: field names of at most 10 characters
};

// The colour's name field, chosen to fit a Shapefile's 10 characters rather than be cut by it.
const char* colourNameField(const DriverForm& form) {
  return form.shortFieldNames ? "colourname" : "colour_name";
}

DriverForm driverForm(const std::string& driver) {
  DriverForm form;
  form.oneLayer = driver == "GeoJSON" || driver == "GeoJSONSeq";
  form.filePerLayer = driver == "ESRI Shapefile" || driver == "FlatGeobuf";
  form.labelsFirst = driver == "GPX";
  form.namedLabels = driver == "GPX" || driver == "KML" || driver == "LIBKML";
  form.shortFieldNames = driver == "ESRI Shapefile";
  return form;
}

OGRLayer& createFeatureLayer(GDALDataset& dataset, const DriverForm& form,
                             const std::string& stem) {
  OGRLayer& layer = createLayer(dataset, form.oneLayer || form.filePerLayer ? stem : "features",
                                form.oneLayer ? wkbUnknown : wkbLineString);
  if (form.oneLayer) addField(layer, "kind", OFTString);
  addField(layer, "name", OFTString);
  addField(layer, "colour", OFTInteger);
  addField(layer, colourNameField(form), OFTString);
  if (form.oneLayer) {
    addField(layer, "text", OFTString);
    addField(layer, "show_range", OFTReal);
  }
  return layer;
}

OGRLayer& createLabelLayer(GDALDataset& dataset, const DriverForm& form, const std::string& stem) {
  OGRLayer& layer =
      createLayer(dataset, form.filePerLayer ? stem + "_labels" : "labels", wkbPoint);
  if (form.namedLabels && layer.GetLayerDefn()->GetFieldIndex("name") < 0)
    addField(layer, "name", OFTString);
  addField(layer, "text", OFTString);
  addField(layer, "show_range", OFTReal);
  return layer;
}

// The GIS degrees of map pixels. A map column has one longitude and a row one latitude: each
// is worked out once, rather than once for every point on it.
struct PixelDegrees {
  static constexpr std::size_t Values = 1 << 16;  // every 16-bit coordinate
  const MapHeader& header;
  std::vector<double> lon = std::vector<double>(Values, std::nan(""));
  std::vector<double> lat = std::vector<double>(Values, std::nan(""));

  static std::size_t slot(std::int16_t value) { return static_cast<std::uint16_t>(value); }
  double longitude(std::int16_t x) {
    double& value = lon[slot(x)];
    if (std::isnan(value)) value = gisLongitude(toLatLon(header, x, 0).lon);
    return value;
  }
  double latitude(std::int16_t y) {
    double& value = lat[slot(y)];
    if (std::isnan(value)) value = gisDegrees(toLatLon(header, 0, y).lat);
    return value;
  }
};

void writeRecord(OGRLayer& layer, OGRFeature& record) {
  if (layer.CreateFeature(&record) != OGRERR_NONE) fail(gdalMessage("cannot write a record"));
}

}  // namespace

double gisDegrees(float value) { return std::strtod(numberText(value).c_str(), nullptr); }
double gisLongitude(float mapLon) { return -gisDegrees(mapLon); }

bool isStandardOutput(const fs::path& out) { return out == "-" || out == "/vsistdout/"; }

ExportResult exportMap(const MapDocument& document, const fs::path& out,
                       const std::string& format, const fs::path& input, std::ostream* stream) {
  refuseInputAsOutput(out, {input});
  const std::string driverName = format.empty() ? driverNameForPath(out) : format;
  if (driverName.empty())
    fail("cannot tell the format from the name " + out.filename().string() +
         " (give --format, e.g. GeoJSON, GPKG, \"ESRI Shapefile\", KML, GPX)");
  GDALDriver& driver = vectorDriver(driverName);
  const DriverForm form = driverForm(driverName);
  if (stream != nullptr && form.filePerLayer)
    fail("a " + driverName + " export is several files: it cannot go to standard output");
  // Standard output gets the bytes of a file made in GDAL's memory.
  const std::string memoryFile = "/vsimem/vikomap-export-" + std::to_string(::getpid());
  std::optional<StagingDirectory> staging;
  if (stream == nullptr) staging.emplace(out);
  const std::string stem = stream != nullptr ? "map" : out.stem().string();
  const fs::path layerDirectory = stream != nullptr ? fs::path() : staging->directory / "layers";
  ExportResult result;
  {
    // GPX keeps other fields than its own only as extensions.
    char** options = nullptr;
    if (driverName == "GPX") options = CSLSetNameValue(options, "GPX_USE_EXTENSIONS", "YES");
    // Files of one layer each are made as a directory of layers: the staging directory.
    const std::string target = stream != nullptr  ? memoryFile
                               : form.filePerLayer ? layerDirectory.string()
                                                   : staging->staged.string();
    DatasetHandle dataset(driver.Create(target.c_str(), 0, 0, 0, GDT_Unknown, options));
    CSLDestroy(options);
    if (!dataset) fail(gdalMessage("cannot create " + out.string()));
    // A database (GeoPackage, SQLite) takes every layer and record in one transaction: one
    // commit rather than one per record. Formats that could only emulate one write directly.
    const bool inTransaction = dataset->TestCapability(ODsCTransactions) &&
                               dataset->StartTransaction(FALSE) == OGRERR_NONE;

    // Some drivers (KML, GPX) take a layer's records only before the next layer begins.
    OGRLayer* featureLayer = nullptr;
    const auto writeFeatures = [&] {
      featureLayer = &createFeatureLayer(*dataset, form, stem);
      PixelDegrees degrees{document.header};
      for (const MapFeature& feature : mapFeatures(document)) {
        if (feature.points.empty()) {
          ++result.emptyFeatures;
          continue;
        }
        OGRFeature record(featureLayer->GetLayerDefn());
        if (form.oneLayer) record.SetField("kind", "feature");
        record.SetField("name", feature.name.c_str());
        record.SetField("colour", feature.colour);
        record.SetField(colourNameField(form), colourName(feature.colour).c_str());
        OGRLineString line;
        // A line needs two positions; a one-point Feature keeps its place as a line of no length.
        const int count = static_cast<int>(feature.points.size());
        line.setNumPoints(std::max(count, 2));
        for (int k = 0; k < count; ++k) {
          const MapPixel& point = feature.points[static_cast<std::size_t>(k)];
          line.setPoint(k, degrees.longitude(point.x), degrees.latitude(point.y));
        }
        if (count == 1) line.setPoint(1, line.getX(0), line.getY(0));
        record.SetGeometry(&line);
        writeRecord(*featureLayer, record);
        ++result.features;
      }
    };
    const auto writeLabels = [&] {
      OGRLayer& layer = form.oneLayer && featureLayer != nullptr
                            ? *featureLayer
                            : createLabelLayer(*dataset, form, stem);
      for (int k = 1; k <= document.labelCount; ++k) {
        OGRFeature record(layer.GetLayerDefn());
        if (form.oneLayer) record.SetField("kind", "label");
        record.SetField("text", document.labelText[k].c_str());
        if (form.namedLabels) record.SetField("name", document.labelText[k].c_str());
        record.SetField("show_range", gisDegrees(document.labelShowRange[k]));
        OGRPoint point(gisLongitude(document.labelLon[k]), gisDegrees(document.labelLat[k]));
        record.SetGeometry(&point);
        writeRecord(layer, record);
        ++result.labels;
      }
    };
    if (form.labelsFirst) {
      writeLabels();
      writeFeatures();
    } else {
      writeFeatures();
      writeLabels();
    }
    if (inTransaction && dataset->CommitTransaction() != OGRERR_NONE)
      fail(gdalMessage("cannot write " + out.string()));
    // Closing writes the files out; its failure (a full disk) must not pass as success.
    CPLErrorReset();
    GDALClose(dataset.release());
    if (CPLGetLastErrorType() == CE_Failure || CPLGetLastErrorType() == CE_Fatal)
      fail(gdalMessage("cannot write " + out.string()));
  }
  if (stream != nullptr) {
    vsi_l_offset length = 0;
    GByte* bytes = VSIGetMemFileBuffer(memoryFile.c_str(), &length, TRUE);
    if (bytes == nullptr) fail("cannot write " + out.string());
    stream->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(length));
    CPLFree(bytes);
    stream->flush();
    if (!*stream) fail("cannot write to standard output");
    return result;
  }
  const fs::path made = form.filePerLayer ? layerDirectory : staging->directory;
  // A Shapefile's sidecars or its labels' file are outputs too.
  for (const fs::directory_entry& entry : fs::directory_iterator(made))
    refuseInputAsOutput(staging->destination / entry.path().filename(), {input});
  result.files = publish(*staging, made);
  return result;
}
