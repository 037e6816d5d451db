#pragma once
// The map centre and radius as a GIS user types them.
#include <string>

#include "converter/dlg_pipeline.h"

struct Centre {
  float lat = 0;
  float lon = 0;  // east positive
};
// "39.3,-76.6", "39.3N,76.6W" (a letter sets the sign) or degrees and minutes "39:18,-76:36"
// (taken as the converter takes dd,mm: the same floats). Throws VikomapFailure when malformed
// or beyond 80 degrees of latitude or 180 of longitude.
Centre parseCentre(const std::string& text);

struct Radius {
  float miles = 0;       // nautical miles, > 0
  int detailPrefix = 0;  // +1 for a leading "+", -1 for a leading "-" (the converter's detail)
};
// A radius in nautical miles, optionally with the converter's "+" or "-" detail prefix.
Radius parseRadius(const std::string& text, bool prefixAllowed);

// The converter's answers for a centre, a radius and a grid, as the converter would take them;
// throws VikomapFailure with the converter's reason otherwise.
DlgAnswers checkedAnswers(const std::string& centre, const std::string& radius, int mapCount,
                          const std::string& resultName, bool prefixAllowed);
