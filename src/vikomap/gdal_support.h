#pragma once
// The few GDAL helpers every vikomap command shares: registering the drivers once, GDAL's own
// messages kept for our one-line errors, the driver for a file name, WGS 84 in lon/lat order.
#include <filesystem>
#include <memory>
#include <string>

#include <gdal_priv.h>
#include <ogr_spatialref.h>

// Registers the drivers (once per process), keeps GDAL from printing its own messages and limits
// the size of one GeoJSON record (GDAL's estimate of its memory, in MB) unless the user did.
constexpr const char* GeoJsonRecordLimitMegabytes = "40";
void startGdal();
// `context` followed by GDAL's last error message, when it gave one.
std::string gdalMessage(const std::string& context);

// The vector driver a file name asks for by its extension (.geojson, .json, .gpkg, .shp, .kml,
// .gpx, .fgb), or "" when the extension names none.
std::string driverNameForPath(const std::filesystem::path& path);
// The named driver when it can create vector files; throws VikomapFailure otherwise. A driver
// that driverNameForPath gives is registered alone, any other with all of GDAL's.
GDALDriver& vectorDriver(const std::string& name);

// WGS 84 with longitude first, as GIS files store it.
OGRSpatialReference wgs84();

struct DatasetCloser {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using DatasetHandle = std::unique_ptr<GDALDataset, DatasetCloser>;
