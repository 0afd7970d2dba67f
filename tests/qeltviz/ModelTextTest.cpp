// `info` as text: what it prints of a node's bounding volume.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ModelInfo.h"
#include "QELTImportedModel.h"
#include "QELTVisualizationRep.h"

namespace {

// The line `info` prints for a node whose bounding volume has the given box
// and sphere (a part left null stays unset), or "" when it prints none.
std::string BoundingVolumeLine(const float* lower, const float* upper, const float* centre, float radius) {
  QELTImportedModel model;
  QELTDefaultVisualizationSceneGraphNodeHandle root(new QELTDefaultVisualizationSceneGraphNode);
  EXPECT_EQ(root->SetName(QELTString(u"Root")), QELT_S_OK);
  auto* volume = new QELTDefaultVisualizationBoundingVolume;
  if (lower) {
    float low[3] = {lower[0], lower[1], lower[2]}, high[3] = {upper[0], upper[1], upper[2]};
    EXPECT_EQ(volume->SetBoundingBox(low, high), QELT_S_OK);
  }
  if (centre) {
    float middle[3] = {centre[0], centre[1], centre[2]};
    EXPECT_EQ(volume->SetBoundingSphere(middle, radius), QELT_S_OK);
  }
  EXPECT_EQ(root->SetBoundingVolume(volume), QELT_S_OK);
  EXPECT_EQ(model.GetExporter().SetSceneRoot(root), QELT_S_OK);
  std::string failure, text;
  QELTVisualizationExporter* exporter = qeltviz::PrepareExporter(model, failure);
  EXPECT_TRUE(exporter != nullptr && qeltviz::DescribeModel(model, *exporter, text, failure)) << failure;
  const std::size_t at = text.find("bounding ");
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

TEST(ModelTextTest, ABoundingVolumeShowsThePartsItHasAndNamesThoseNoConsumerCanShow) {
  const float origin[3] = {0, 0, 0}, corner[3] = {60, 40, 10}, middle[3] = {30, 20, 5};
  const float infinite[3] = {INFINITY, 0, 0}, notANumber[3] = {NAN, 0, 0}, far[3] = {0, 2e15f, 0};
  struct Case {
    const char* name;
    const float *lower, *upper, *centre;
    float radius;
    const char* line;
  };
  const Case cases[] = {
      {"box and sphere", origin, corner, middle, 36.4f,
       "bounding box (0, 0, 0) - (60, 40, 10), sphere (30, 20, 5) r 36.40"},
      {"box only", origin, corner, nullptr, 0, "bounding box (0, 0, 0) - (60, 40, 10)"},
      {"sphere only", nullptr, nullptr, middle, 2, "bounding sphere (30, 20, 5) r 2.00"},
      {"infinite box", origin, infinite, middle, 36.4f,
       "bounding box not finite or beyond 1e15, left out, sphere (30, 20, 5) r 36.40"},
      {"NaN box", notANumber, corner, nullptr, 0, "bounding box not finite or beyond 1e15, left out"},
      {"box beyond 1e15", origin, far, nullptr, 0, "bounding box not finite or beyond 1e15, left out"},
      {"sphere beyond 1e15", origin, corner, middle, 3e20f,
       "bounding box (0, 0, 0) - (60, 40, 10), sphere not finite or beyond 1e15, left out"},
      {"nothing set", nullptr, nullptr, nullptr, 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoundingVolumeLine(c.lower, c.upper, c.centre, c.radius), c.line) << c.name;
  }
}

}  // namespace
