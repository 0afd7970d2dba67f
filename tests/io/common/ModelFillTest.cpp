// The fill rule of readers: a refused model call stops the fill with a
// message that names what was refused and the model's code.

#include <gtest/gtest.h>

#include <string>

#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTModelFill.h"

namespace {

TEST(ModelFillTest, ARefusedCallThrowsNamingWhatAndTheCode) {
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  const float xyz[] = {0, 0, 0, 1, 0, 0};
  EXPECT_NO_THROW(qelt_io::Require(points->SetPoints(xyz, 2), "the points of an edge"));
  try {
    qelt_io::Require(points->SetPoints(nullptr, 2), "the points of an edge");  // a null block is refused
    FAIL() << "no FillFailure";
  } catch (const qelt_io::FillFailure& failure) {
    EXPECT_EQ(std::string(failure.what()).rfind("the model refused the points of an edge (0x", 0), 0u)
        << failure.what();
  }
}

}  // namespace
