// vikomap: VIKO map files from GIS vector data (GeoJSON, Shapefile, GeoPackage, OSM, GPX, KML)
// and back, on GDAL/OGR.
#include <iostream>

#include "vikomap/command_line.h"

int main(int argc, char** argv) { return runVikomap(argc, argv, {std::cout, std::cerr}); }
