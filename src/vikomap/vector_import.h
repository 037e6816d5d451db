#pragma once
// Reading GIS vector sources for maps: every source OGR opens, in any CRS (turned into WGS 84),
// read only where it falls in the maps' boxes (a spatial filter), lines and polygon outlines
// clipped to each box (GEOS) and turned into map pixels, points into labels.
#include <string>
#include <vector>

#include "map/map_document.h"
#include "vikomap/map_features.h"

struct ColourRule {
  std::string field;
  std::string value;
  int colour = 0;
};
// "FIELD=VALUE:COLOUR" (COLOUR 1..15 or a colour name); throws VikomapFailure when malformed.
ColourRule parseColourRule(const std::string& text);

struct ReadOptions {
  std::vector<std::string> sources;
  std::vector<std::string> layers;       // only these layers; empty: all
  std::string where;                     // OGR attribute filter
  std::vector<ColourRule> colourRules;   // first match wins
  int defaultColour = 7;
  std::string labelField;                // points become labels with this field's text
  std::string labelRange;                // a number, or a field holding the show range
  std::string labelRankField;            // labels of the highest value first
  bool progress = false;                 // a progress line on standard error
};

// Where one map takes its data: its box in degrees (longitudes east positive) and its header,
// which turns a place into map pixels.
struct ReadTarget {
  double west = 0, east = 0, south = 0, north = 0;
  MapHeader header;
};

struct ReadLabel {
  std::string text;   // commas already blanks, cut to the editor's length
  float lat = 0;
  float lon = 0;      // west positive, as the map stores it
  float showRange = 0;
  bool rangeGiven = false;
  double rank = 0;
  long order = 0;     // place in the sources, for a stable choice
};

struct ReadResult {
  std::vector<MapFeature> features;  // two distinct pixels at least, none stored twice in a row
  std::vector<ReadLabel> labels;
  long sourcePoints = 0;             // vertices inside the box before the pixels merged
};

// One result per target, in the targets' order. Throws VikomapFailure on a source that does not
// open, a layer or field that no source has, or an attribute filter OGR refuses.
std::vector<ReadResult> readSources(const ReadOptions& options,
                                    const std::vector<ReadTarget>& targets);

// A label's text as a map file can hold it: commas, line ends and byte 26 (a map file's end)
// become blanks, at most the characters a line entry of the editor takes.
std::string labelTextFor(const std::string& text);
