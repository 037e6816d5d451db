/*
 * Fills a MapDocument from short test descriptions and reads it back as plain vectors for
 * comparison. The document's arrays are used from index 1, so the functions here shift between
 * them and zero-based vectors and leave element 0 alone. Features and labels are set independently
 * of each other.
 */
#include "support/document_builder.h"

std::ostream& operator<<(std::ostream& out, const Slot& slot) {
  return out << "(" << slot.x << "," << slot.y << ")";
}

// Entries beyond the new counts keep their old values; only the counts mark them as unused.
void setSlots(MapDocument& document, const std::vector<Slot>& slots,
              const std::vector<std::string>& names) {
  document.pointCount = static_cast<int>(slots.size());
  for (std::size_t k = 0; k < slots.size(); ++k) {
    document.x[k + 1] = static_cast<std::int16_t>(slots[k].x);
    document.y[k + 1] = static_cast<std::int16_t>(slots[k].y);
  }
  document.featureNameCount = static_cast<int>(names.size());
  for (std::size_t k = 0; k < names.size(); ++k) document.featureNames[k + 1] = names[k];
}

// A feature becomes a header slot with x 0 and its colour as y, followed by its points. Colour 4
// with the point (10,20) gives (0,4), (10,20) and the closing (0,0), with two names.
void setFeatures(MapDocument& document, const std::vector<FeatureRows>& features) {
  std::vector<Slot> slots;
  std::vector<std::string> names;
  for (const FeatureRows& feature : features) {
    slots.push_back({0, feature.colour});
    names.push_back(feature.name);
    for (const auto& [x, y] : feature.points) slots.push_back({x, y});
  }
  slots.push_back({0, 0});
  names.push_back("Labels begin here");
  setSlots(document, slots, names);
}

void setLabels(MapDocument& document, const std::vector<LabelRow>& labels) {
  document.labelCount = 0;
  for (const LabelRow& label : labels) appendLabel(document, label);
}

// The count is raised first, so the first label lands at index 1.
void appendLabel(MapDocument& document, const LabelRow& label) {
  const int index = ++document.labelCount;
  document.labelText[index] = label.text;
  document.labelLat[index] = label.lat;
  document.labelLon[index] = label.lon;
  document.labelShowRange[index] = label.showRange;
}

std::vector<Slot> slotsOf(const MapDocument& document) {
  std::vector<Slot> result;
  for (int k = 1; k <= document.pointCount; ++k) result.push_back({document.x[k], document.y[k]});
  return result;
}

std::vector<std::string> featureNamesOf(const MapDocument& document) {
  return {document.featureNames.begin() + 1,
          document.featureNames.begin() + 1 + document.featureNameCount};
}
