#include "vikomap/gdal_support.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>
#include <utility>

#include <cpl_error.h>
#include <ogrsf_frmts.h>

#include "vikomap/failure.h"

namespace {

void configureGdal() {
  static std::once_flag once;
  std::call_once(once, [] {
    CPLSetErrorHandler(CPLQuietErrorHandler);
    // GDAL's GeoJSON reader streams a FeatureCollection but builds each record whole, at some
    // twenty times its text: records are limited to what keeps a read well below 200 MB (unless
    // the user sets the limit).
    if (CPLGetConfigOption("OGR_GEOJSON_MAX_OBJ_SIZE", nullptr) == nullptr)
      CPLSetConfigOption("OGR_GEOJSON_MAX_OBJ_SIZE", GeoJsonRecordLimitMegabytes);
  });
}

// The writers of the formats a file name asks for: one of them is registered alone for an export
// rather than all of GDAL's two hundred drivers (a few milliseconds of every run). Registering
// all later skips the ones already there.
struct WriterRegistration {
  const char* name;
  void (*registerDriver)();
};
constexpr std::array<WriterRegistration, 6> NamedWriters = {{
    {"GeoJSON", RegisterOGRGeoJSON},
    {"GPKG", RegisterOGRGeoPackage},
    {"ESRI Shapefile", RegisterOGRShape},
    {"KML", RegisterOGRKML},
    {"GPX", RegisterOGRGPX},
    {"FlatGeobuf", RegisterOGRFlatGeobuf},
}};

void registerWriter(const std::string& name) {
  configureGdal();
  for (const WriterRegistration& writer : NamedWriters) {
    if (name == writer.name) {
      writer.registerDriver();
      return;
    }
  }
  startGdal();
}

}  // namespace

void startGdal() {
  configureGdal();
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
}

std::string gdalMessage(const std::string& context) {
  const char* message = CPLGetLastErrorMsg();
  std::string text = message != nullptr ? message : "";
  // The text is copied first because the pointer belongs to GDAL; the reset keeps this message
  // from turning up again under a later context.
  CPLErrorReset();
  // GDAL's messages may span lines; ours are one line.
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text.empty() ? context : context + ": " + text;
}

std::string driverNameForPath(const std::filesystem::path& path) {
  static constexpr std::array<std::pair<const char*, const char*>, 7> Drivers = {{
      {".geojson", "GeoJSON"}, {".json", "GeoJSON"}, {".gpkg", "GPKG"}, {".shp", "ESRI Shapefile"},
      {".kml", "KML"}, {".gpx", "GPX"}, {".fgb", "FlatGeobuf"}}};
  std::string extension = path.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [suffix, driver] : Drivers)
    if (extension == suffix) return driver;
  return "";
}

GDALDriver& vectorDriver(const std::string& name) {
  registerWriter(name);
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(name.c_str());
  if (driver == nullptr || driver->GetMetadataItem(GDAL_DCAP_VECTOR) == nullptr ||
      driver->GetMetadataItem(GDAL_DCAP_CREATE) == nullptr)
    fail("no GDAL driver \"" + name + "\" that writes vector files");
  return *driver;
}

OGRSpatialReference wgs84() {
  OGRSpatialReference reference;
  reference.SetWellKnownGeogCS("WGS84");
  // Without this, GDAL 3 would expect the authority's axis order, latitude first, and coordinates
  // passed as longitude, latitude would be swapped.
  reference.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return reference;
}
