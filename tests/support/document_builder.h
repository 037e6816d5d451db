#pragma once
// Map documents built in code for the editor tests: slot by slot, feature by feature, and labels.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "map/map_document.h"

// One slot of the point store: a point (x != 0) or a marker (x == 0, the colour in y).
struct Slot {
  int x = 0;
  int y = 0;
  bool operator==(const Slot&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Slot& slot);

struct FeatureRows {
  int colour = 0;
  std::string name;
  std::vector<std::pair<int, int>> points;  // map pixels (X, Y)
};

struct LabelRow {
  std::string text;
  float lat = 0;
  float lon = 0;
  float showRange = 0;
};

// Slots from 1 and feature names from 1 exactly as given; the counts follow them.
void setSlots(MapDocument& document, const std::vector<Slot>& slots,
              const std::vector<std::string>& names);
// Each feature as its FeatureStart and its points, then the EndMarker, named
// "Labels begin here".
void setFeatures(MapDocument& document, const std::vector<FeatureRows>& features);
// Labels from 1 exactly as given; the count follows them.
void setLabels(MapDocument& document, const std::vector<LabelRow>& labels);
void appendLabel(MapDocument& document, const LabelRow& label);

std::vector<Slot> slotsOf(const MapDocument& document);
std::vector<std::string> featureNamesOf(const MapDocument& document);
