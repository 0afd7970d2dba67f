// The text resolution of the PMI body: splits a framed text into one text per
// cell, using the body's own wires as cell borders.

#include <limits>
#include <new>

#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTDefaultVisualizationTextProperties.h"
#include "QELTLineSegmentSort.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationText.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTVisualizationWire.h"
#include "model/QELTUnset.h"

namespace {

// The cell separator of framed texts, U+25C6.
constexpr int kSeparatorCode = 9670;
using qelt_model::kUnset;

using LineFormat = QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat;

// Line definitions of these formats are closed: one more piece joins the last
// index back to the first.
bool IsClosedFormat(LineFormat format) { return static_cast<int>(format) == 2 || static_cast<int>(format) == 3; }

// True when the point at coordinate offset `index` (its x, y and z at index,
// index + 1 and index + 2) lies inside a block of `pointCount` points. Broken
// files carry indices up to 2^31 - 1, so the bound is formed in 64 bits.
bool IsPointInBlock(int index, int pointCount) {
  return index >= 0 && static_cast<long long>(index) + 2 < 3LL * static_cast<long long>(pointCount);
}

// Projection of a segment's start point on a unit direction.
double StartKey(QELTVisualizationLineSegment& segment, const QELTVector& unitDirection) {
  QELTPoint3D start, end;
  segment.GetPoints(start, end);
  return QELTVector(start[0], start[1], start[2]) * unitDirection;
}

// Sorts the borders through a list of their addresses, so that the sort
// exchanges pointers rather than whole segments, then copies the segments
// into that order. Without memory for the two lists the segments are sorted
// in place, to the same order.
void SortBorders(QELTDynamicArray<QELTVisualizationLineSegment>& borders) {
  const int count = borders.Count();
  QELTDynamicArray<QELTVisualizationLineSegment*> order;
  QELTDynamicArray<QELTVisualizationLineSegment> sorted;
  if (!order.Reserve(count) || !sorted.Reserve(count)) {
    qelt_pmi::SortLineSegments(borders.Data(), 0, count - 1);
    return;
  }
  for (int i = 0; i < count; ++i) order.Add(&borders[i]);
  qelt_pmi::SortLineSegments(order.Data(), 0, count - 1);
  for (int i = 0; i < count; ++i) sorted.Add(*order[i]);
  // As many segments as the list held: they fit in its storage.
  borders.Clear();
  borders.Append(sorted.Data(), count);
}

}  // namespace

void QELTDefaultVisualizationPMIBody::ResolveText() {
  const int textCount = m_texts.Count();
  for (int i = 0; i < textCount; ++i) {
    QELTVisualizationText* text = m_texts[i];
    if (!text) continue;
    QELTString string;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* color = nullptr;
    if (text->GetText(string, properties, color) != QELT_S_OK || !properties) continue;
    const QELTStringTokenizer tokenizer(string, static_cast<char16_t>(GetSeparatorChar()));
    const int tokenCount = tokenizer.GetTokenCount();
    if (tokenCount <= 1) continue;
    float anchor[3] = {kUnset, kUnset, kUnset};
    float direction[3] = {kUnset, kUnset, kUnset};
    float normal[3] = {kUnset, kUnset, kUnset};
    // Cells placed from an unset triple would land at sentinel coordinates.
    if (properties->GetTextProperties(anchor, direction, normal) != QELT_S_OK) continue;
    FindOrthogonalLineSegments(anchor, direction, normal);
    if (m_lineSegments.Count() != tokenCount + 1) continue;
    ReplaceStringWithSubString(text, properties, i, tokenizer.GetToken(0));
    AppendResolvedSubStrings(tokenizer, anchor, direction, normal);
  }
  m_textsResolved = true;
}

unsigned short QELTDefaultVisualizationPMIBody::GetSeparatorChar() {
  const QELTString separator(kSeparatorCode);
  char16_t units[2] = {0, 0};
  separator.convertToWideCharacter(units, 2);
  return units[0];
}

void QELTDefaultVisualizationPMIBody::FindOrthogonalLineSegments(float* const anchorPoint, float* const direction,
                                                                 float* const normal) {
  CleanUpLineSegments();
  for (int w = 0; w < m_wires.Count(); ++w) {
    const float* points = nullptr;
    int pointCount = 0;
    GetPoints(m_wires[w], points, pointCount);
    LineFormat format = QELTVisualizationLineDefinitionArray::QELT_VIS_LINE_FORMAT_NONE;
    const int* indices = nullptr;
    int indexCount = 0;
    GetLineIndices(m_wires[w], format, indices, indexCount);
    if (!points || !indices || format == QELTVisualizationLineDefinitionArray::QELT_VIS_LINE_FORMAT_NONE) continue;
    // A piece with an end outside the points block is skipped, never read.
    auto addPiece = [&](int first, int second) {
      if (IsPointInBlock(first, pointCount) && IsPointInBlock(second, pointCount)) {
        FindOrthogonalLineSegment(direction, normal, points, first, second);
      }
    };
    for (int j = 0; j + 1 < indexCount; ++j) addPiece(indices[j], indices[j + 1]);
    // Another line definition may hand out an index address with no index:
    // then there is no last index to close the line from.
    if (IsClosedFormat(format) && indexCount > 0) addPiece(indices[indexCount - 1], indices[0]);
  }
  SortBorders(m_lineSegments);
  RemoveExtraneousLineSegments(anchorPoint);
}

void QELTDefaultVisualizationPMIBody::FindOrthogonalLineSegment(float* const direction, float* const normal,
                                                                const float* points, int first, int second) {
  if (!points) return;
  const QELTPoint3D start(points[first], points[first + 1], points[first + 2]);
  const QELTPoint3D end(points[second], points[second + 1], points[second + 2]);
  const QELTVector reading(direction[0], direction[1], direction[2]);
  QELTVisualizationLineSegment segment(start, end, reading);
  // A piece that runs along the text or leaves the text plane is no border.
  if (!segment.IsOrthogonal(reading) || !segment.IsOrthogonal(QELTVector(normal[0], normal[1], normal[2]))) return;
  // A border the list cannot take is left out, as if it were not drawn.
  m_lineSegments.Add(segment);
}

void QELTDefaultVisualizationPMIBody::GetPoints(QELTVisualizationWire* wire, const float*& points, int& count) {
  points = nullptr;
  count = 0;
  if (!wire) return;
  QELTVisualizationPointsArray* array = nullptr;
  wire->GetPoints(array);
  if (array) array->GetPoints(points, count);
}

void QELTDefaultVisualizationPMIBody::GetLineIndices(QELTVisualizationWire* wire, LineFormat& format,
                                                     const int*& indices, int& count) {
  format = QELTVisualizationLineDefinitionArray::QELT_VIS_LINE_FORMAT_NONE;
  indices = nullptr;
  count = 0;
  if (!wire) return;
  QELTVisualizationLineDefinitionArray* definition = nullptr;
  QELTVisualizationColor* color = nullptr;
  wire->GetLineDefinition(definition, color);
  if (definition) definition->GetLineDefinitionData(format, indices, count);
}

void QELTDefaultVisualizationPMIBody::RemoveExtraneousLineSegments(float* const anchorPoint) {
  const QELTPoint3D anchor(anchorPoint[0], anchorPoint[1], anchorPoint[2]);
  const int count = m_lineSegments.Count();
  const int first = FindClosestSegment(anchor);
  if (first < 0 || first >= count) {
    // Without a first border nothing can be measured: no border counts, so
    // the text stays as it was.
    CleanUpLineSegments();
    return;
  }
  QELTDynamicArray<QELTVisualizationLineSegment> kept;
  if (!kept.Reserve(count - first)) {
    CleanUpLineSegments();
    return;
  }
  const float firstLength = m_lineSegments[first].GetLineLength();
  kept.Add(m_lineSegments[first]);
  for (int j = first + 1; j < count; ++j) {
    if (m_lineSegments[j].IsCellEdge(anchor, firstLength)) kept.Add(m_lineSegments[j]);
  }
  // The kept borders are no more than the list held, so they fit in its storage.
  m_lineSegments.Clear();
  m_lineSegments.Append(kept.Data(), kept.Count());
}

int QELTDefaultVisualizationPMIBody::FindClosestSegment(const QELTPoint3D& point) {
  int best = -1;
  float bestNearer = std::numeric_limits<float>::max();
  float bestFarther = std::numeric_limits<float>::max();
  for (int i = 0; i < m_lineSegments.Count(); ++i) {
    float nearer = 0.0f, farther = 0.0f;
    m_lineSegments[i].GetEndPointDistances(point, nearer, farther);
    // The nearer-end bound falls even when the farther end then refuses the
    // segment; ties go to the later segment.
    if (nearer <= bestNearer) {
      bestNearer = nearer;
      if (farther <= bestFarther) {
        best = i;
        bestFarther = farther;
      }
    }
  }
  return best;
}

void QELTDefaultVisualizationPMIBody::GetSubStringMargins(const QELTPoint3D& point, float& alongReference,
                                                          float& alongLine) {
  const int nearest = FindClosestSegment(point);
  if (nearest >= 0 && nearest < m_lineSegments.Count()) {
    m_lineSegments[nearest].GetMargins(point, alongReference, alongLine);
  }
}

void QELTDefaultVisualizationPMIBody::ReplaceStringWithSubString(QELTVisualizationText* text,
                                                                 QELTVisualizationTextProperties* properties, int index,
                                                                 const QELTString& subString) {
  if (!text || !properties) return;
  QELTDefaultVisualizationText* replacement = new (std::nothrow) QELTDefaultVisualizationText();
  if (!replacement) return;
  replacement->SetText(subString, properties, nullptr, nullptr);
  m_texts[index] = replacement;
  replacement->RaiseReference();
  qeltReleaseReference(text);
}

void QELTDefaultVisualizationPMIBody::AppendResolvedSubStrings(const QELTStringTokenizer& tokenizer,
                                                               float* const anchorPoint, float* const direction,
                                                               float* const normal) {
  QELTVector reading(direction[0], direction[1], direction[2]);
  reading.Normalize();
  const double firstBorderKey = StartKey(m_lineSegments[0], reading);
  for (int i = 1; i < tokenizer.GetTokenCount() && i < m_lineSegments.Count(); ++i) {
    const QELTString token = tokenizer.GetToken(i);
    QELTDefaultVisualizationText* cellText = new (std::nothrow) QELTDefaultVisualizationText();
    QELTDefaultVisualizationTextProperties* cellProperties =
        new (std::nothrow) QELTDefaultVisualizationTextProperties();
    if (!cellText || !cellProperties) {
      delete cellText;
      delete cellProperties;
      continue;
    }
    // Cell i keeps the first cell's offset from its left border: the anchor
    // moves along the reading direction by the distance between the borders
    // measured along it, whatever the frame's orientation in space and
    // whichever way its borders were drawn.
    const double shift = StartKey(m_lineSegments[i], reading) - firstBorderKey;
    float cellAnchor[3];
    for (int axis = 0; axis < 3; ++axis) {
      cellAnchor[axis] = static_cast<float>(static_cast<double>(anchorPoint[axis]) + shift * reading[axis]);
    }
    cellProperties->SetTextProperties(cellAnchor, direction, normal);
    cellText->SetText(token, cellProperties, nullptr, nullptr);
    if (!m_texts.Add(cellText)) {
      delete cellText;
      continue;
    }
    cellText->RaiseReference();
  }
}
