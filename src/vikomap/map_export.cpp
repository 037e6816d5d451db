#include "vikomap/map_export.h"

#include <optional>
#include <ostream>

#include <unistd.h>

#include <ogrsf_frmts.h>

#include "vikomap/colours.h"
#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"
#include "vikomap/map_features.h"
#include "vikomap/map_text.h"
#include "vikomap/same_file.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

namespace {

void addField(OGRLayer& layer, const char* name, OGRFieldType type) {
  OGRFieldDefn field(name, type);
  if (layer.CreateField(&field) != OGRERR_NONE)
    fail(gdalMessage(std::string("cannot add the field ") + name));
}

OGRLayer& createLayer(GDALDataset& dataset, const std::string& name, OGRwkbGeometryType type,
                      char** options) {
  OGRSpatialReference reference = wgs84();
  OGRLayer* layer = dataset.CreateLayer(name.c_str(), &reference, type, options);
  if (layer == nullptr) fail(gdalMessage("cannot create the layer " + name));
  return *layer;
}

// How a driver takes the two kinds of record.
struct DriverForm {
  bool oneLayer = false;        // GeoJSON: one FeatureCollection with a `kind` property
  bool filePerLayer = false;    // Shapefile, FlatGeobuf: OUT and OUT_labels in one directory
  bool labelsFirst = false;     // GPX: waypoints before routes
  bool namedLabels = false;     // GPX, KML: a point's text is shown as its name
  bool pointsApart = false;     // Shapefile, GPX: a layer of lines holds no points
  bool shortFieldNames = false; // Shapefile: field names of at most 10 characters
};

DriverForm driverForm(const std::string& driver) {
  DriverForm form;
  form.oneLayer = driver == "GeoJSON" || driver == "GeoJSONSeq";
  form.filePerLayer = driver == "ESRI Shapefile" || driver == "FlatGeobuf";
  form.labelsFirst = driver == "GPX";
  form.namedLabels = driver == "GPX" || driver == "KML" || driver == "LIBKML";
  form.pointsApart = driver == "ESRI Shapefile" || driver == "GPX";
  form.shortFieldNames = driver == "ESRI Shapefile";
  return form;
}

// The colour's name field, chosen to fit a Shapefile's 10 characters rather than be cut by it.
const char* colourNameField(const DriverForm& form) {
  return form.shortFieldNames ? "colourname" : "colour_name";
}

// Layer options that keep the map exact: FlatGeobuf's spatial index would reorder the records,
// and GeoJSON keeps every digit of a coordinate.
char** exactLayerOptions(const std::string& driver, char** options) {
  if (driver == "FlatGeobuf") options = CSLSetNameValue(options, "SPATIAL_INDEX", "NO");
  if (driver == "GeoJSON" || driver == "GeoJSONSeq")
    options = CSLSetNameValue(options, "COORDINATE_PRECISION", "15");
  return options;
}

// Layers as GIS tools expect them: GeoJSON as RFC 7946 (no `crs` member, WGS 84 implied), a
// Shapefile with its `.cpg` saying UTF-8.
char** gisLayerOptions(const std::string& driver, char** options) {
  if (driver == "GeoJSON") options = CSLSetNameValue(options, "RFC7946", "YES");
  if (driver == "ESRI Shapefile") options = CSLSetNameValue(options, "ENCODING", "UTF-8");
  return options;
}

// Every layer has the same fields, so that a record says what it is (`kind`) wherever it lies:
// a Feature of one point may stand among the labels where lines and points cannot share a layer.
OGRLayer& createMapLayer(GDALDataset& dataset, const std::string& driver, const DriverForm& form,
                         const std::string& name, OGRwkbGeometryType type) {
  char** options = gisLayerOptions(driver, exactLayerOptions(driver, nullptr));
  OGRLayer& layer = createLayer(dataset, name, type, options);
  CSLDestroy(options);
  const bool hasName = layer.GetLayerDefn()->GetFieldIndex("name") >= 0;  // KML, GPX
  addField(layer, "kind", OFTString);
  if (!hasName) addField(layer, "name", OFTString);
  addField(layer, "colour", OFTInteger);
  addField(layer, colourNameField(form), OFTString);
  addField(layer, "text", OFTString);
  addField(layer, "show_range", OFTReal);
  return layer;
}

OGRLayer& createFeatureLayer(GDALDataset& dataset, const std::string& driver,
                             const DriverForm& form, const std::string& stem, bool points) {
  const OGRwkbGeometryType type =
      form.oneLayer || (points && !form.pointsApart) ? wkbUnknown : wkbLineString;
  return createMapLayer(dataset, driver, form,
                        form.oneLayer || form.filePerLayer ? stem : "features", type);
}

OGRLayer& createLabelLayer(GDALDataset& dataset, const std::string& driver,
                           const DriverForm& form, const std::string& stem) {
  return createMapLayer(dataset, driver, form, form.filePerLayer ? stem + "_labels" : "labels",
                        wkbPoint);
}

void writeRecord(OGRLayer& layer, OGRFeature& record) {
  if (layer.CreateFeature(&record) != OGRERR_NONE) fail(gdalMessage("cannot write a record"));
}

}  // namespace

namespace {

// A Feature's record: its name, colour and place; one point is a Point, more a LineString.
void setFeatureRecord(OGRFeature& record, const MapHeader& header, const DriverForm& form,
                      const MapFeature& feature) {
  record.SetField("kind", "feature");
  record.SetField("name", gisText(feature.name).c_str());
  record.SetField("colour", feature.colour);
  record.SetField(colourNameField(form), colourName(feature.colour).c_str());
  if (feature.points.size() == 1) {
    const GisPlace place = gisPlace(header, feature.points[0].x, feature.points[0].y);
    OGRPoint point(place.lon, place.lat);
    record.SetGeometry(&point);
    return;
  }
  OGRLineString line;
  line.setNumPoints(static_cast<int>(feature.points.size()));
  for (std::size_t k = 0; k < feature.points.size(); ++k) {
    const GisPlace place = gisPlace(header, feature.points[k].x, feature.points[k].y);
    line.setPoint(static_cast<int>(k), place.lon, place.lat);
  }
  record.SetGeometry(&line);
}

// A label's record: its text and show range, at its latitude and longitude as the map holds them.
void setLabelRecord(OGRFeature& record, const MapDocument& document, int k, bool named) {
  const std::string text = gisText(document.labelText[k]);
  record.SetField("kind", "label");
  record.SetField("text", text.c_str());
  if (named) record.SetField("name", text.c_str());
  record.SetField("show_range", gisNumber(document.labelShowRange[k]));
  OGRPoint point(-gisNumber(document.labelLon[k]), gisNumber(document.labelLat[k]));
  record.SetGeometry(&point);
}

}  // namespace

bool isStandardOutput(const fs::path& out) { return out == "-" || out == "/vsistdout/"; }

ExportResult exportMap(const MapDocument& document, const fs::path& out,
                       const std::string& format, const fs::path& input, std::ostream* stream,
                       PublishStep publishStep) {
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
  if (stream == nullptr) staging.emplace(out, publishStep);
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
    // A database (GeoPackage, SQLite) is put in place only once whole, so its rollback journal
    // need not outlive the process: SQLite keeps it in memory rather than in a file beside it
    // (unless the user chose a journal mode).
    const bool journalChosen = CPLGetConfigOption("OGR_SQLITE_JOURNAL", nullptr) != nullptr;
    if (!journalChosen) CPLSetThreadLocalConfigOption("OGR_SQLITE_JOURNAL", "MEMORY");
    DatasetHandle dataset(driver.Create(target.c_str(), 0, 0, 0, GDT_Unknown, options));
    if (!journalChosen) CPLSetThreadLocalConfigOption("OGR_SQLITE_JOURNAL", nullptr);
    CSLDestroy(options);
    if (!dataset) fail(gdalMessage("cannot create " + out.string()));
    // A database (GeoPackage, SQLite) takes every layer and record in one transaction: one
    // commit rather than one per record. Formats that could only emulate one write directly.
    const bool inTransaction = dataset->TestCapability(ODsCTransactions) &&
                               dataset->StartTransaction(FALSE) == OGRERR_NONE;

    // Some drivers (KML, GPX) take a layer's records only before the next layer begins.
    const std::vector<MapFeature> features = mapFeatures(document);
    bool points = false;  // Features of one point
    for (const MapFeature& feature : features) points = points || feature.points.size() == 1;
    OGRLayer* featureLayer = nullptr;
    OGRLayer* labelLayer = nullptr;
    const auto labelLayerMade = [&]() -> OGRLayer& {
      if (labelLayer == nullptr)
        labelLayer = form.oneLayer && featureLayer != nullptr
                         ? featureLayer
                         : &createLabelLayer(*dataset, driverName, form, stem);
      return *labelLayer;
    };
    const auto writeFeatures = [&] {
      featureLayer = &createFeatureLayer(*dataset, driverName, form, stem, points);
      for (const MapFeature& feature : features) {
        if (feature.points.empty()) {
          ++result.emptyFeatures;
          continue;
        }
        // Where a layer of lines holds no points, a Feature of one point stands among the labels
        // (GPX has written it with its waypoints already).
        const bool apart = feature.points.size() == 1 && form.pointsApart;
        ++result.features;
        if (apart && form.labelsFirst) continue;
        OGRLayer& layer = apart ? labelLayerMade() : *featureLayer;
        OGRFeature record(layer.GetLayerDefn());
        setFeatureRecord(record, document.header, form, feature);
        writeRecord(layer, record);
      }
    };
    const auto writeLabels = [&] {
      OGRLayer& layer = labelLayerMade();
      for (int k = 1; k <= document.labelCount; ++k) {
        OGRFeature record(layer.GetLayerDefn());
        setLabelRecord(record, document, k, form.namedLabels);
        writeRecord(layer, record);
        ++result.labels;
      }
      // GPX: the waypoints come first, the Features of one point among them.
      if (!form.labelsFirst) return;
      for (const MapFeature& feature : features) {
        if (feature.points.size() != 1) continue;
        OGRFeature record(layer.GetLayerDefn());
        setFeatureRecord(record, document.header, form, feature);
        writeRecord(layer, record);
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
