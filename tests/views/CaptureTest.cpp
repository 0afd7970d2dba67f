#include "QELTDefaultVisualizationCapture.h"

#include <cmath>
#include <limits>

#include "QELTDefaultVisualizationPIDArray.h"
#include "support/TestSupport.h"

namespace {

constexpr float kUnset = std::numeric_limits<float>::max();

TEST(CaptureTest, NewCaptureHasNothingOfItsOwnSet) {
  QELTDefaultVisualizationCapture capture;
  const QELTVisualizationCapture& asInterface = capture;

  bool active = true;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetIsActive(active));
  EXPECT_FALSE(active);
  QELTString text(u"stale");
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetHiddenText(text));
  EXPECT_EQ(0, text.length());
  EXPECT_FALSE(asInterface.GetManagesGeometry());

  float p[3] = {1, 2, 3}, f[3] = {4, 5, 6}, s[3] = {7, 8, 9};
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetClippingPlane(p, f, s));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(1.0f + i, p[i]) << "an unset plane writes nothing";
    EXPECT_EQ(4.0f + i, f[i]);
    EXPECT_EQ(7.0f + i, s[i]);
  }
  float a = 0, b = 0, c = 0, d = 0;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetClippingPlaneCoefficients(a, b, c, d));
  EXPECT_EQ(kUnset, a);
  EXPECT_EQ(kUnset, b);
  EXPECT_EQ(kUnset, c);
  EXPECT_EQ(kUnset, d);
}

TEST(CaptureTest, ActiveFlagHiddenTextAndManagesGeometryAreStored) {
  QELTDefaultVisualizationCapture capture;
  bool active = true;
  EXPECT_EQ(QELT_S_OK, capture.SetIsActive(false));
  EXPECT_EQ(QELT_S_OK, capture.GetIsActive(active));
  EXPECT_FALSE(active);
  EXPECT_EQ(QELT_S_OK, capture.SetIsActive(true));
  EXPECT_EQ(QELT_S_OK, capture.GetIsActive(active));
  EXPECT_TRUE(active);

  QELTString text(u"stale");
  EXPECT_EQ(QELT_S_OK, capture.SetHiddenText(QELTString()));
  EXPECT_EQ(QELT_S_OK, capture.GetHiddenText(text)) << "an empty hidden text counts as set";
  EXPECT_EQ(0, text.length());
  EXPECT_EQ(QELT_S_OK, capture.SetHiddenText(QELTString(u"secret")));
  EXPECT_EQ(QELT_S_OK, capture.GetHiddenText(text));
  EXPECT_EQ(QELTString(u"secret"), text);

  capture.SetManagesGeometry(true);
  EXPECT_TRUE(capture.GetManagesGeometry());
  capture.SetManagesGeometry(false);
  EXPECT_FALSE(capture.GetManagesGeometry());
}

struct CoefficientCase {
  const char* name;
  float point[3];
  float first[3];
  float second[3];
  float a, b, c, d;
};

constexpr CoefficientCase kCoefficientCases[] = {
    {"plane z = 5", {0, 0, 5}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1, -5},
    {"plane y = 2", {1, 2, 3}, {1, 0, 0}, {0, 0, 1}, 0, -1, 0, 2},
    {"normal not normalised", {1, 1, 1}, {2, 0, 0}, {0, 3, 0}, 0, 0, 6, -6},
    {"opposite directions give a zero normal", {4, 5, 6}, {1, 0, 0}, {-1, 0, 0}, 0, 0, 0, 0},
    {"just beyond the tolerance keeps d", {0, 0, 1.0e-5f}, {1, 0, 0}, {0, 1, 0}, 0, 0, 1, -1.0e-5f},
    // n = (1, 1, 1): 5 + 1e8 rounds to 100000008 in float before -1e8 is added, so d is -8; summing
    // from the right or in double gives -5.
    {"sums from the left in float", {5, 1.0e8f, -1.0e8f}, {1, 0, -1}, {0, 1, -1}, 1, 1, 1, -8},
    // n = (5, -6, -3), exact. Every product is rounded to float before it is added: a fused
    // multiply-add anywhere in the sum, or a sum in double, changes the last bits of d.
    {"each product rounded before the sum",
     {-0x1.a5faf8p+2f, -0x1.11e776p+2f, -0x1.0754a6p+2f},
     {0, 1, -2},
     {3, 0, 5},
     5,
     -6,
     -3,
     -0x1.4383dp+2f},
};

TEST(CaptureTest, ClippingPlaneCoefficients) {
  for (const CoefficientCase& c : kCoefficientCases) {
    QELTDefaultVisualizationCapture capture;
    ASSERT_EQ(QELT_S_OK, capture.SetClippingPlane(c.point, c.first, c.second)) << "case " << c.name;
    float a = 0, b = 0, cc = 0, d = 0;
    EXPECT_EQ(QELT_S_OK, capture.GetClippingPlaneCoefficients(a, b, cc, d)) << "case " << c.name;
    EXPECT_EQ(c.a, a) << "case " << c.name;
    EXPECT_EQ(c.b, b) << "case " << c.name;
    EXPECT_EQ(c.c, cc) << "case " << c.name;
    EXPECT_EQ(c.d, d) << "case " << c.name;
    EXPECT_FALSE(std::signbit(d) && d == 0.0f) << "case " << c.name << ": d is never -0";
  }
}

// The same single-precision sum the capture computes, before the snap to 0.
float RawD(const float* p, float a, float b, float c) {
  const float xy = p[0] * a + p[1] * b;
  return -(xy + p[2] * c);
}

TEST(CaptureTest, PlaneThroughTheOriginGetsExactlyZero) {
  // The point is first + second rounded to float, so the plane runs through the origin but the sum
  // leaves a residue (here about 7e-9), or a negative zero for the origin itself.
  const float first[3] = {0.1f, 0.2f, 0.3f};
  const float second[3] = {0.7f, 0.11f, 0.5f};
  const float onPlane[3] = {first[0] + second[0], first[1] + second[1], first[2] + second[2]};
  const float origin[3] = {0, 0, 0};
  const float* const points[] = {onPlane, origin};

  for (const float* point : points) {
    QELTDefaultVisualizationCapture capture;
    ASSERT_EQ(QELT_S_OK, capture.SetClippingPlane(point, first, second));
    float a, b, c, d;
    ASSERT_EQ(QELT_S_OK, capture.GetClippingPlaneCoefficients(a, b, c, d));
    const float raw = RawD(point, a, b, c);
    ASSERT_TRUE(raw != 0.0f || std::signbit(raw)) << "the case must exercise the snap";
    ASSERT_LE(std::fabs(raw), Gk_Def::FuzzReal);
    EXPECT_EQ(0.0f, d);
    EXPECT_FALSE(std::signbit(d));
  }
}

TEST(CaptureTest, RefusedClippingPlaneKeepsTheCoefficients) {
  QELTDefaultVisualizationCapture capture;
  const float point[3] = {0, 0, 5}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, twiceX[3] = {2, 0, 0};
  ASSERT_EQ(QELT_S_OK, capture.SetClippingPlane(point, x, y));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, capture.SetClippingPlane(y, x, twiceX));
  float a, b, c, d;
  EXPECT_EQ(QELT_S_OK, capture.GetClippingPlaneCoefficients(a, b, c, d));
  EXPECT_EQ(1.0f, c);
  EXPECT_EQ(-5.0f, d);
}

TEST(CaptureTest, CaptureReleasesEveryMemberOnce) {
  int destroyed = 0;
  auto* capture = new QELTDefaultVisualizationCapture;
  auto* shared = new Counted<QELTDefaultVisualizationPIDArray>(&destroyed);
  // One list in all three roles: three references, released together.
  ASSERT_EQ(QELT_S_OK, capture->SetAnnotationPIDs(shared));
  ASSERT_EQ(QELT_S_OK, capture->SetBodyPIDs(shared));
  ASSERT_EQ(QELT_S_OK, capture->SetZRACGPIDs(shared));
  EXPECT_EQ(3u, shared->GetReferenceCount());
  delete capture;
  EXPECT_EQ(1, destroyed);
}

}  // namespace
