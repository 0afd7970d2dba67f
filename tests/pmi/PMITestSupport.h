#ifndef QELT_TESTS_PMI_TEST_SUPPORT_H
#define QELT_TESTS_PMI_TEST_SUPPORT_H

// Builders for PMI body tests: polylines from coordinate lists, framed texts,
// and a reader for the placement of a resolved text.

#include <string>
#include <vector>

#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTDefaultVisualizationTextProperties.h"
#include "support/TestSupport.h"

namespace pmitest {

constexpr char16_t kSeparator = 0x25C6;

inline QELTString Utf16(const std::string& ascii) {
  std::u16string units(ascii.begin(), ascii.end());
  return QELTString(units.c_str());
}

// The cells joined by the separator, as a producer sends a framed text.
inline QELTString Framed(const std::vector<std::string>& cells) {
  std::u16string units;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) units += kSeparator;
    units.append(cells[i].begin(), cells[i].end());
  }
  return QELTString(units.c_str());
}

inline QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat Format(int value) {
  return static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(value);
}

// A polyline through `xyz` (three floats per point) joined by `indices`
// (coordinate offsets; empty means 0, 3, 6, ... over every point).
inline QELTDefaultVisualizationPolyline* MakePolyline(const std::vector<float>& xyz, int format,
                                                      std::vector<int> indices = {}) {
  const int pointCount = static_cast<int>(xyz.size() / 3);
  if (indices.empty()) {
    for (int i = 0; i < pointCount; ++i) indices.push_back(3 * i);
  }
  auto* points = new QELTDefaultVisualizationPointsArray();
  EXPECT_EQ(points->SetPoints(xyz.data(), pointCount), QELT_S_OK);
  auto* definition = new QELTDefaultVisualizationLineDefinitionArray();
  EXPECT_EQ(definition->SetLineDefinitionData(Format(format), indices.data(), static_cast<int>(indices.size())),
            QELT_S_OK);
  auto* polyline = new QELTDefaultVisualizationPolyline();
  EXPECT_EQ(polyline->SetPolylineData(points, definition, nullptr, nullptr), QELT_S_OK);
  return polyline;
}

inline QELTDefaultVisualizationTextProperties* MakeProperties(std::vector<float> anchor, std::vector<float> direction,
                                                              std::vector<float> normal) {
  auto* properties = new QELTDefaultVisualizationTextProperties();
  properties->SetTextProperties(anchor.data(), direction.data(), normal.data());
  return properties;
}

// A text holding `string` with the given properties and default color and identifier.
template <typename Text = QELTDefaultVisualizationText>
Text* MakeText(Text* text, const QELTString& string, QELTVisualizationTextProperties* properties) {
  EXPECT_EQ(text->SetText(string, properties, nullptr, nullptr), QELT_S_OK);
  return text;
}

// What a consumer reads back of one text.
struct Placement {
  QELTString string;
  QELTVisualizationTextProperties* properties = nullptr;
  float anchor[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
  float normal[3] = {0, 0, 0};
};

inline Placement ReadText(const QELTVisualizationPMIBody& body, int index) {
  Placement placement;
  QELTVisualizationText* text = nullptr;
  EXPECT_EQ(body.GetText(index, text), QELT_S_OK) << "text " << index;
  if (!text) return placement;
  QELTVisualizationColor* color = nullptr;
  EXPECT_EQ(text->GetText(placement.string, placement.properties, color), QELT_S_OK) << "text " << index;
  if (placement.properties) {
    placement.properties->GetTextProperties(placement.anchor, placement.direction, placement.normal);
  }
  return placement;
}

}  // namespace pmitest

#endif  // QELT_TESTS_PMI_TEST_SUPPORT_H
