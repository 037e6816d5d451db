/*
 * Turns the text that names a CRS into a GDAL object with fixed axis order, and works out the
 * coordinate range that such a CRS can hold. The import's planning first runs a GeoJSON file's own
 * CRS name through the same parser as the user's text, so a name GDAL does not know ends the
 * import. The range found here is what records are later checked against before reprojection. The
 * functions share no state, and failed GDAL calls are cleared from its error state.
 */
#include "vikomap/source_crs.h"

#include <cmath>
#include <memory>

#include <cpl_json.h>
#include <cpl_vsi.h>

#include "vikomap/failure.h"
#include "vikomap/gdal_support.h"

OGRSpatialReference crsFromText(const std::string& text, const std::string& where) {
  startGdal();
  OGRSpatialReference crs;
  const char* const options[] = {"ALLOW_NETWORK_ACCESS=NO", nullptr};
  // Empty text is refused here, without asking GDAL.
  if (text.empty() || crs.SetFromUserInput(text.c_str(), options) != OGRERR_NONE) {
    CPLErrorReset();
    fail("unknown CRS \"" + text + "\" " + where);
  }
  // Callers pass x as longitude or easting, even for a CRS whose authority puts latitude first.
  crs.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  return crs;
}

std::string geoJsonCrsName(const std::string& path) {
  struct Closer {
    void operator()(VSILFILE* file) const { VSIFCloseL(file); }
  };
  std::unique_ptr<VSILFILE, Closer> file(VSIFOpenL(path.c_str(), "rb"));
  if (!file) return "";
  // A scan of the top-level object: strings, nesting, and the members' names at depth 1.
  constexpr std::size_t MaxCrsBytes = 64 * 1024;
  constexpr std::size_t MaxKeyBytes = 8;
  // The scan's state lives outside the read loop, so a key or value may span two chunks.
  int depth = 0;
  bool inString = false, escaped = false, sawKey = false, capturing = false;
  std::string key, value;
  char chunk[64 * 1024];
  for (;;) {
    const std::size_t count = VSIFReadL(chunk, 1, sizeof chunk, file.get());
    if (count == 0) return "";
    for (std::size_t k = 0; k < count; ++k) {
      const char c = chunk[k];
      if (capturing) {
        // Only a comma or brace at depth 1 ends the value: in {"crs":{"type":"name"},"a":1} the
        // inner brace is met at depth 2 and is stored, and the comma after it ends the capture.
        if (!inString && depth == 1 && (c == ',' || c == '}')) {
          CPLJSONDocument document;
          if (!document.LoadMemory(value)) return "";
          const CPLJSONObject crs = document.GetRoot();
          if (crs.GetType() != CPLJSONObject::Type::Object) return "";
          const std::string type = crs.GetString("type");
          if (type == "name") return crs.GetString("properties/name");
          if (type == "EPSG") return "EPSG:" + crs.GetString("properties/code");
          return "";
        }
        if (value.size() >= MaxCrsBytes) return "";
        value += c;
      }
      if (inString) {
        if (escaped) escaped = false;
        else if (c == '\\') escaped = true;
        else if (c == '"') inString = false, sawKey = depth == 1 && !capturing;
        else if (depth == 1 && key.size() <= MaxKeyBytes) key += c;
        continue;
      }
      // Skipped before sawKey is cleared, so a key may have blanks before its colon.
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      if (depth == 0 && c != '{') return "";  // not an object: no member to look at
      // Capturing starts with the character after the colon, since the test above has already run
      // for this one.
      if (c == ':' && sawKey && key == "crs") capturing = true;
      sawKey = false;
      if (c == '"') {
        inString = true;
        key.clear();
      } else if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (--depth <= 0) return "";
      }
    }
  }
}

std::string crsLabel(const OGRSpatialReference& crs) {
  const char* authority = crs.GetAuthorityName(nullptr);
  const char* code = crs.GetAuthorityCode(nullptr);
  if (authority != nullptr && code != nullptr) return std::string(authority) + ":" + code;
  const char* name = crs.GetName();
  return name != nullptr ? name : "its CRS";
}

OGREnvelope plausibleArea(const OGRSpatialReference& crs) {
  double west = -180, south = -90, east = 180, north = 90;
  OGRSpatialReference lonLat = wgs84();
  OGREnvelope area;
  // WGS 84 itself (most sources) without PROJ's database, which costs megabytes to open.
  if (crs.IsSame(&lonLat)) {
    // The same growth as at the end: 360 degrees of width on each side of -180 to 180 gives -540
    // to 540.
    area.Merge(3 * west, 3 * south);
    area.Merge(3 * east, 3 * north);
    return area;
  }
  double areaWest = 0, areaSouth = 0, areaEast = 0, areaNorth = 0;
  // Bounds out of range or out of order are ignored, and the whole world stays.
  if (crs.GetAreaOfUse(&areaWest, &areaSouth, &areaEast, &areaNorth, nullptr) &&
      areaWest >= -180 && areaEast <= 180 && areaSouth >= -90 && areaNorth <= 90 &&
      areaSouth < areaNorth) {
    west = areaWest, south = areaSouth, east = areaEast, north = areaNorth;
    // An area from 170 to -170 becomes 170 to 190, so the grid steps through 20 degrees and not
    // back through 340.
    if (east < west) east += 360;  // across the antimeridian
  }
  struct Destroy {
    void operator()(OGRCoordinateTransformation* transform) const {
      OGRCoordinateTransformation::DestroyCT(transform);
    }
  };
  CPLErrorReset();
  std::unique_ptr<OGRCoordinateTransformation, Destroy> toCrs(
      OGRCreateCoordinateTransformation(&lonLat, &crs));
  // A grid over the area, since a projection's image of it need not have its extremes on the edges.
  constexpr int Steps = 20;
  for (int i = 0; toCrs && i <= Steps; ++i)
    for (int j = 0; j <= Steps; ++j) {
      double x = west + (east - west) * i / Steps, y = south + (north - south) * j / Steps;
      if (toCrs->Transform(1, &x, &y) && std::isfinite(x) && std::isfinite(y)) area.Merge(x, y);
    }
  CPLErrorReset();
  // Also reached when no transformation could be made, as the grid loop then never runs.
  if (!area.IsInit()) {
    // No place of the world has an image in the CRS: allow what any unit on Earth spans.
    constexpr double Far = 1e9;
    area.Merge(-Far, -Far);
    area.Merge(Far, Far);
    return area;
  }
  // Measured before an edge moves, so 0 to 10 becomes -10 to 20.
  const double width = area.MaxX - area.MinX, height = area.MaxY - area.MinY;
  area.MinX -= width;
  area.MaxX += width;
  area.MinY -= height;
  area.MaxY += height;
  return area;
}
