#pragma once
// Reading GIS vector sources for maps: every source OGR opens, in any CRS (turned into WGS 84),
// read only where it falls in the maps' boxes (a spatial filter), lines and polygon outlines
// clipped to each box and turned into map pixels, points into labels. Records stream through:
// what is kept grows with what falls in the boxes, and is fitted down while reading when large.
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
  std::string nameField;                 // Feature names from this field; empty: "name"
  std::string labelRange;                // a number, or a field holding the show range
  std::string labelRankField;            // labels of the highest value first
  std::string rankField;                 // Features of the highest value stay first
  bool rankAscending = false;            // ... of the lowest value instead
  std::string sourceCrs;                 // every layer's CRS instead of its own (--s_srs)
  bool strict = false;                   // a hostile record fails the read instead of being skipped
  std::vector<std::string> outputs;      // files no source may be (refused before reading)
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
  // Two distinct pixels at least, none stored twice in a row; one pixel only for a Feature of one
  // point in vikomap's own export.
  std::vector<MapFeature> features;
  std::vector<ReadLabel> labels;     // the HostLabelLimit of the highest rank (first read on ties)
  long labelsRead = 0;               // labels inside the box, kept or not
  long sourcePoints = 0;             // vertices inside the box before the pixels merged
  long featuresRead = 0;             // Features and their points as read, before any fitting
  long pointsRead = 0;
  long pointsDropped = 0;            // fitted away while reading (see FitWhileReadingSlots)
  long featuresDropped = 0;
  double maxDeviation = 0;           // pixels, of that fitting (a bound when fitted more than once)
};

// Once a box's Features take this many slots they are fitted to half as many (by the same
// simplifier as the map, never below the largest map), so that memory stays bounded whatever
// falls in the box.
constexpr long FitWhileReadingSlots = 40000;
static_assert(FitWhileReadingSlots / 2 >= MaxPointSlots);

// What the read met besides the maps' contents.
struct ReadReport {
  long skippedRecords = 0;            // hostile coordinates, or none that turn into WGS 84
  std::vector<std::string> warnings;  // one line each
  // Where the sources' data lie (WGS 84, longitudes east positive): looked up only when nothing
  // fell in any box, to say where the data are.
  bool extentKnown = false;
  double extentWest = 0, extentEast = 0, extentSouth = 0, extentNorth = 0;
};

// One result per target, in the targets' order. A box that reaches past 180 degrees east or west
// takes the data on the other side of the antimeridian as well. Points become labels with the
// field --label names; in vikomap's own export (a `kind` field) the records of kind "label" are
// labels with their `text` and `show_range` (unless --label or --label-range say otherwise) and
// those of kind "feature" Features, of one point where they are points, their names as they are. Throws VikomapFailure on a source that does not
// open, is one of the outputs, names a CRS that is not known or has none and coordinates that are
// not longitude and latitude; on a layer or field that no source has, an attribute filter OGR
// refuses, a read error, or (strict) a record whose coordinates are not finite or lie far outside
// the area of use of its CRS (without strict such a record is skipped and counted). Every record
// takes time linear in its vertices.
std::vector<ReadResult> readSources(const ReadOptions& options,
                                    const std::vector<ReadTarget>& targets,
                                    ReadReport* report = nullptr);

// Lines that meet end to end with the same colour and name become one Feature, in the order
// read: each is continued at its end, then at its start, by the first open Feature not yet used
// that begins or ends there. Closed Features and those as drawn stay as they are.
void chainLines(std::vector<MapFeature>& features);

// Borders that Features of one colour share (the same run of pixel segments, either way round)
// are kept once: in the first Feature that has them, with joints where the sharing begins and
// ends so that both sides keep meeting there; the later Features lose the run and go on as the
// lines between. A closed Feature that shares a border starts where one begins.
void shareBorders(std::vector<MapFeature>& features);

// A label's text as a map file can hold it (mapText without commas).
std::string labelTextFor(const std::string& text);
