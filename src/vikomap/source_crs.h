#pragma once
// The CRS of a source's coordinates as the user or the source names it, and where in that CRS
// coordinates can lie at all.
#include <string>

#include <ogr_spatialref.h>

// A CRS as a user or a file names it ("EPSG:3857", WKT, a PROJ string, a .prj file; no network),
// with longitude first; throws VikomapFailure "unknown CRS "TEXT" WHERE" when it names none.
OGRSpatialReference crsFromText(const std::string& text, const std::string& where);

// The name of the CRS a GeoJSON file's top-level "crs" member gives ("name" or the old "EPSG"
// form), "" when it has none; read through GDAL's file layer in one pass, holding only the member.
std::string geoJsonCrsName(const std::string& path);

// "EPSG:3857", or the CRS's own name when it has no authority code.
std::string crsLabel(const OGRSpatialReference& crs);

// Where a coordinate in the CRS can lie: the CRS's area of use (the world when it gives none)
// turned into the CRS, grown by its own width and height on every side. A coordinate beyond it
// is no place on Earth: reprojection can take unbounded time over it.
OGREnvelope plausibleArea(const OGRSpatialReference& crs);
