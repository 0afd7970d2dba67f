#ifndef QELT_TESTS_IO_STEP_FRAMED_CELL_CHECK_H
#define QELT_TESTS_IO_STEP_FRAMED_CELL_CHECK_H

// Checks a PMI body whose framed texts the library has split (after its
// first text query): each cell's text must stand in its cell of the frame,
// between the cell's two borders and between the row's bottom and top, all
// read from the body's own wires, never from the producer's numbers.

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "QELTVisualizationColor.h"
#include "QELTVisualizationLineDefinitionArray.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointsArray.h"
#include "QELTVisualizationText.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTVisualizationWire.h"

namespace framed_cell_check {

struct Axes {
  double d[3], up[3];
  double U(const float* p) const { return p[0] * d[0] + p[1] * d[1] + p[2] * d[2]; }
  double V(const float* p) const { return p[0] * up[0] + p[1] * up[1] + p[2] * up[2]; }
};

struct Piece {
  double u, v0, v1;
};

// The pieces of the body's wires that run across the reading direction.
inline std::vector<Piece> Verticals(QELTVisualizationPMIBody& body, const Axes& axes) {
  std::vector<Piece> verticals;
  int wires = 0;
  body.GetWireCount(wires);
  for (int w = 0; w < wires; ++w) {
    QELTVisualizationWire* wire = nullptr;
    QELTVisualizationPointsArray* array = nullptr;
    QELTVisualizationLineDefinitionArray* definition = nullptr;
    QELTVisualizationColor* color = nullptr;
    const float* points = nullptr;
    const int* indices = nullptr;
    int pointCount = 0, indexCount = 0;
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
    if (body.GetWire(w, wire) != QELT_S_OK || wire->GetPoints(array) != QELT_S_OK ||
        wire->GetLineDefinition(definition, color) != QELT_S_OK)
      continue;
    array->GetPoints(points, pointCount);
    definition->GetLineDefinitionData(format, indices, indexCount);
    for (int k = 0; k + 1 < indexCount; ++k) {
      const float* a = points + indices[k];
      const float* b = points + indices[k + 1];
      if (std::fabs(axes.U(b) - axes.U(a)) < 1e-3 && std::fabs(axes.V(b) - axes.V(a)) > 1e-3) {
        verticals.push_back({axes.U(a), std::min(axes.V(a), axes.V(b)), std::max(axes.V(a), axes.V(b))});
      }
    }
  }
  return verticals;
}

// What is wrong with one row of a frame: the anchors of its cells' texts in
// order, the first at its first cell; its borders are the pieces as high as
// the one just left of the first text, from that one on.
inline std::string CheckRow(const std::vector<std::vector<float>>& anchors, const std::vector<Piece>& verticals,
                            const Axes& axes) {
  const double u0 = axes.U(anchors[0].data()), v0 = axes.V(anchors[0].data());
  const Piece* left = nullptr;
  for (const Piece& piece : verticals) {
    if (piece.u < u0 && piece.v0 < v0 && v0 < piece.v1 && (!left || piece.u > left->u)) left = &piece;
  }
  if (!left) return "no border left of the first cell's text";
  std::vector<double> borders;
  for (const Piece& piece : verticals) {
    if (piece.u > left->u - 1e-3 && std::fabs(piece.v0 - left->v0) < 1e-3 && std::fabs(piece.v1 - left->v1) < 1e-3) {
      borders.push_back(piece.u);
    }
  }
  std::sort(borders.begin(), borders.end());
  borders.erase(std::unique(borders.begin(), borders.end(), [](double a, double b) { return std::fabs(a - b) < 1e-3; }),
                borders.end());
  std::ostringstream problems;
  if (borders.size() != anchors.size() + 1) {
    problems << borders.size() << " borders for " << anchors.size() << " cells; ";
  }
  for (std::size_t i = 0; i < anchors.size() && i + 1 < borders.size(); ++i) {
    const double u = axes.U(anchors[i].data()), v = axes.V(anchors[i].data());
    if (!(borders[i] < u && u < borders[i + 1] && left->v0 < v && v < left->v1)) {
      problems << "cell " << i << " text at (" << u << ", " << v << ") outside (" << borders[i] << ".."
               << borders[i + 1] << ", " << left->v0 << ".." << left->v1 << "); ";
    }
  }
  return problems.str();
}

// Empty when every text of a body stands in its cell and each row of its
// frame has one cell per text; else what is wrong. `cells` gives the cells of
// each text the body was given, in order (a composite's rows; 1 for a text
// that is no frame's, which is not checked): once
// split, text k holds the first cell of framed text k, and the later cells
// of each follow all of them, framed text by framed text.
inline std::string CheckRows(QELTVisualizationPMIBody& body, const std::vector<std::size_t>& cells) {
  int count = 0;
  body.GetTextCount(count);
  std::vector<std::vector<float>> anchors;
  Axes axes{};
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    QELTString string;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* color = nullptr;
    if (body.GetText(i, text) != QELT_S_OK || text->GetText(string, properties, color) != QELT_S_OK) {
      return "text " + std::to_string(i) + " unreadable";
    }
    float a[3], d[3], n[3];
    properties->GetTextProperties(a, d, n);
    anchors.push_back({a[0], a[1], a[2]});
    if (i == 0) {
      axes = {{d[0], d[1], d[2]}, {n[1] * d[2] - n[2] * d[1], n[2] * d[0] - n[0] * d[2], n[0] * d[1] - n[1] * d[0]}};
    }
  }
  std::size_t total = 0;
  for (std::size_t c : cells) total += c;
  if (cells.empty() || static_cast<std::size_t>(count) != total) {
    return "the frame was not split (" + std::to_string(count) + " texts for " + std::to_string(total) + " cells)";
  }
  const std::vector<Piece> verticals = Verticals(body, axes);
  std::string problems;
  std::size_t later = cells.size();
  for (std::size_t row = 0; row < cells.size(); ++row) {
    if (cells[row] < 2) continue;  // a text of its own beside the frame (a pattern's 6X)
    std::vector<std::vector<float>> own{anchors[row]};
    for (std::size_t k = 1; k < cells[row]; ++k) own.push_back(anchors[later++]);
    const std::string wrong = CheckRow(own, verticals, axes);
    if (!wrong.empty()) problems += (cells.size() > 1 ? "row " + std::to_string(row) + ": " : "") + wrong;
  }
  return problems;
}

// CheckRows for a body given one framed text.
inline std::string CheckCells(QELTVisualizationPMIBody& body) {
  int count = 0;
  body.GetTextCount(count);
  if (count < 2) return "the frame was not split (" + std::to_string(count) + " text)";
  return CheckRows(body, {static_cast<std::size_t>(count)});
}

}  // namespace framed_cell_check

#endif  // QELT_TESTS_IO_STEP_FRAMED_CELL_CHECK_H
