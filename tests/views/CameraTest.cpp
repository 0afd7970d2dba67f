#include "QELTDefaultVisualizationCamera.h"

#include <cmath>
#include <limits>

#include "support/TestSupport.h"

namespace {
constexpr float kUnset = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using CameraType = QELTVisualizationCamera::QELTVisualizationCameraType;

TEST(CameraTest, NewCameraWritesNeutralValuesAndFails) {
  QELTDefaultVisualizationCamera camera;
  EXPECT_EQ(camera.GetReferenceCount(), 0u);

  CameraType type = QELTVisualizationCamera::VIZ_CAMERA_ORTHOGRAPHIC;
  EXPECT_EQ(QELT_E_FAIL, camera.GetCameraType(type));
  EXPECT_EQ(type, QELTVisualizationCamera::VIZ_CAMERA_UNDEFINED);

  QELTString name(u"stale");
  EXPECT_EQ(QELT_E_FAIL, camera.GetCameraName(name));
  EXPECT_EQ(name.length(), 0);

  float angle = 7.0f;
  EXPECT_EQ(QELT_E_FAIL, camera.GetPerspectiveViewAngle(angle));
  EXPECT_EQ(angle, 0.0f);

  float zoom = 7.0f;
  EXPECT_EQ(QELT_E_FAIL, camera.GetOrthographicZoomFactor(zoom));
  EXPECT_EQ(zoom, 1.0f);

  float p1[3] = {1, 1, 1}, p2[3] = {1, 1, 1}, v[3] = {1, 1, 1};
  EXPECT_EQ(QELT_E_FAIL, camera.GetOrientation(p1, p2, v));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(p1[i], kUnset);
    EXPECT_EQ(p2[i], kUnset);
    EXPECT_EQ(v[i], kUnset);
  }
}

struct ProjectionCase {
  const char* name;
  bool perspective;
  float value;
  long expected;
};

TEST(CameraTest, ProjectionSettersTestTheirRange) {
  const float justBelowZero = static_cast<float>(-Gk_Def::FuzzReal / 2);
  const float clearlyBelowZero = static_cast<float>(-Gk_Def::FuzzReal * 4);
  // The float nearest -FuzzReal lies inside the tolerance, the next one below lies outside it.
  const float atTolerance = static_cast<float>(-Gk_Def::FuzzReal);
  const float pastTolerance = std::nextafter(atTolerance, -1.0f);
  const float justAbove360 = std::nextafter(360.0f, 361.0f);
  const ProjectionCase cases[] = {
      {"perspective 0", true, 0.0f, QELT_S_OK},
      {"perspective 30", true, 30.0f, QELT_S_OK},
      {"perspective 360", true, 360.0f, QELT_S_OK},
      {"perspective below 0 within tolerance", true, justBelowZero, QELT_S_OK},
      {"perspective below 0 beyond tolerance", true, clearlyBelowZero, QELT_E_INVALID_ARGUMENT},
      {"perspective at -tolerance", true, atTolerance, QELT_S_OK},
      {"perspective one float past -tolerance", true, pastTolerance, QELT_E_INVALID_ARGUMENT},
      {"perspective one float above 360", true, justAbove360, QELT_E_INVALID_ARGUMENT},
      {"perspective 361", true, 361.0f, QELT_E_INVALID_ARGUMENT},
      {"perspective -1", true, -1.0f, QELT_E_INVALID_ARGUMENT},
      {"perspective NaN", true, kNaN, QELT_E_INVALID_ARGUMENT},
      {"orthographic 0", false, 0.0f, QELT_S_OK},
      {"orthographic 2", false, 2.0f, QELT_S_OK},
      {"orthographic huge", false, 1.0e30f, QELT_S_OK},
      {"orthographic below 0 within tolerance", false, justBelowZero, QELT_S_OK},
      {"orthographic below 0 beyond tolerance", false, clearlyBelowZero, QELT_E_INVALID_ARGUMENT},
      {"orthographic at -tolerance", false, atTolerance, QELT_S_OK},
      {"orthographic one float past -tolerance", false, pastTolerance, QELT_E_INVALID_ARGUMENT},
      {"orthographic -1", false, -1.0f, QELT_E_INVALID_ARGUMENT},
      {"orthographic NaN", false, kNaN, QELT_E_INVALID_ARGUMENT},
  };
  for (const ProjectionCase& c : cases) {
    QELTDefaultVisualizationCamera camera;
    const QELTResult result =
        c.perspective ? camera.SetPerspectiveCamera(c.value) : camera.SetOrthographicCamera(c.value);
    EXPECT_EQ(c.expected, result) << "case " << c.name;

    CameraType type = QELTVisualizationCamera::VIZ_CAMERA_UNDEFINED;
    float angle = -1.0f, zoom = -1.0f;
    const QELTResult typeResult = camera.GetCameraType(type);
    const QELTResult angleResult = camera.GetPerspectiveViewAngle(angle);
    const QELTResult zoomResult = camera.GetOrthographicZoomFactor(zoom);
    if (c.expected != QELT_S_OK) {
      EXPECT_EQ(QELT_E_FAIL, typeResult) << "case " << c.name;
      EXPECT_EQ(type, QELTVisualizationCamera::VIZ_CAMERA_UNDEFINED) << "case " << c.name;
      continue;
    }
    EXPECT_EQ(QELT_S_OK, typeResult) << "case " << c.name;
    if (c.perspective) {
      EXPECT_EQ(type, QELTVisualizationCamera::VIZ_CAMERA_PERSPECTIVE) << "case " << c.name;
      EXPECT_EQ(QELT_S_OK, angleResult) << "case " << c.name;
      EXPECT_EQ(angle, c.value) << "case " << c.name;
      EXPECT_EQ(QELT_E_FAIL, zoomResult) << "case " << c.name;
      EXPECT_EQ(zoom, 1.0f) << "case " << c.name;
    } else {
      EXPECT_EQ(type, QELTVisualizationCamera::VIZ_CAMERA_ORTHOGRAPHIC) << "case " << c.name;
      EXPECT_EQ(QELT_S_OK, zoomResult) << "case " << c.name;
      EXPECT_EQ(zoom, c.value) << "case " << c.name;
      EXPECT_EQ(QELT_E_FAIL, angleResult) << "case " << c.name;
      EXPECT_EQ(angle, 0.0f) << "case " << c.name;
    }
  }
}

TEST(CameraTest, RejectedProjectionKeepsTheCurrentOne) {
  QELTDefaultVisualizationCamera camera;
  ASSERT_EQ(QELT_S_OK, camera.SetOrthographicCamera(3.0f));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.SetPerspectiveCamera(400.0f));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.SetOrthographicCamera(-2.0f));

  CameraType type = QELTVisualizationCamera::VIZ_CAMERA_UNDEFINED;
  float zoom = 0.0f;
  EXPECT_EQ(QELT_S_OK, camera.GetCameraType(type));
  EXPECT_EQ(type, QELTVisualizationCamera::VIZ_CAMERA_ORTHOGRAPHIC);
  EXPECT_EQ(QELT_S_OK, camera.GetOrthographicZoomFactor(zoom));
  EXPECT_EQ(zoom, 3.0f);
}

TEST(CameraTest, SwitchingProjectionKeepsTheOtherValueStored) {
  QELTDefaultVisualizationCamera camera;
  ASSERT_EQ(QELT_S_OK, camera.SetPerspectiveCamera(30.0f));
  ASSERT_EQ(QELT_S_OK, camera.SetOrthographicCamera(2.0f));

  float angle = -1.0f;
  EXPECT_EQ(QELT_E_FAIL, camera.GetPerspectiveViewAngle(angle));
  EXPECT_EQ(angle, 0.0f);

  ASSERT_EQ(QELT_S_OK, camera.SetPerspectiveCamera(45.0f));
  EXPECT_EQ(QELT_S_OK, camera.GetPerspectiveViewAngle(angle));
  EXPECT_EQ(angle, 45.0f);
  float zoom = -1.0f;
  EXPECT_EQ(QELT_E_FAIL, camera.GetOrthographicZoomFactor(zoom));
  EXPECT_EQ(zoom, 1.0f);

  // Back to orthographic without a new factor: the one stored before is served again.
  ASSERT_EQ(QELT_S_OK, camera.SetOrthographicCamera(2.0f));
  EXPECT_EQ(QELT_S_OK, camera.GetOrthographicZoomFactor(zoom));
  EXPECT_EQ(zoom, 2.0f);
}

struct OrientationCase {
  const char* name;
  float first[3];
  float second[3];
  float vector[3];
  long expected;
};

constexpr OrientationCase kOrientationCases[] = {
    {"distinct points, unit vector", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, QELT_S_OK},
    {"vector not normalised nor on the line", {1, 2, 3}, {4, 5, 6}, {0, 0, 7}, QELT_S_OK},
    {"equal points", {1, 2, 3}, {1, 2, 3}, {0, 1, 0}, QELT_E_INVALID_ARGUMENT},
    {"zero vector", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, QELT_E_INVALID_ARGUMENT},
    {"NaN point", {kNaN, 0, 0}, {0, 0, 1}, {0, 1, 0}, QELT_E_INVALID_ARGUMENT},
};

TEST(CameraTest, OrientationNeedsTwoPointsApartAndAVector) {
  const float oldFirst[3] = {9, 9, 9}, oldSecond[3] = {8, 8, 8}, oldVector[3] = {0, 0, 1};
  for (const OrientationCase& c : kOrientationCases) {
    QELTDefaultVisualizationCamera fresh;
    EXPECT_EQ(c.expected, fresh.SetOrientation(c.first, c.second, c.vector)) << "case " << c.name;

    // On a camera that already has an orientation, a refused one changes nothing.
    QELTDefaultVisualizationCamera camera;
    ASSERT_EQ(QELT_S_OK, camera.SetOrientation(oldFirst, oldSecond, oldVector));
    EXPECT_EQ(c.expected, camera.SetOrientation(c.first, c.second, c.vector)) << "case " << c.name;
    const bool accepted = c.expected == QELT_S_OK;
    float p1[3], p2[3], v[3];
    EXPECT_EQ(QELT_S_OK, camera.GetOrientation(p1, p2, v)) << "case " << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(p1[i], accepted ? c.first[i] : oldFirst[i]) << "case " << c.name;
      EXPECT_EQ(p2[i], accepted ? c.second[i] : oldSecond[i]) << "case " << c.name;
      EXPECT_EQ(v[i], accepted ? c.vector[i] : oldVector[i]) << "case " << c.name;
    }
  }
}

TEST(CameraTest, NullOrientationBufferIsRefusedAndNothingIsReadOrWritten) {
  const float first[3] = {1, 2, 3}, second[3] = {4, 5, 6}, vector[3] = {0, 0, 1};
  const float other[3] = {7, 7, 7};
  QELTDefaultVisualizationCamera camera;
  ASSERT_EQ(QELT_S_OK, camera.SetOrientation(first, second, vector));
  for (int missing = 0; missing < 3; ++missing) {
    const float* in[3] = {other, first, second};
    in[missing] = nullptr;
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.SetOrientation(in[0], in[1], in[2])) << "null " << missing;

    float buffers[3][3] = {{-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}};
    float* out[3] = {buffers[0], buffers[1], buffers[2]};
    out[missing] = nullptr;
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.GetOrientation(out[0], out[1], out[2])) << "null " << missing;
    for (const auto& buffer : buffers)
      for (float value : buffer) EXPECT_EQ(-1.0f, value) << "null " << missing;
  }
  float p1[3], p2[3], v[3];
  ASSERT_EQ(QELT_S_OK, camera.GetOrientation(p1, p2, v));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(first[i], p1[i]);
    EXPECT_EQ(second[i], p2[i]);
    EXPECT_EQ(vector[i], v[i]);
  }
}

TEST(CameraTest, EmptyNameIsRefusedAndTheOldNameStays) {
  QELTDefaultVisualizationCamera camera;
  QELTString name;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.SetCameraName(QELTString()));
  EXPECT_EQ(QELT_E_FAIL, camera.GetCameraName(name));

  ASSERT_EQ(QELT_S_OK, camera.SetCameraName(QELTString(u"Front")));
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, camera.SetCameraName(QELTString()));
  EXPECT_EQ(QELT_S_OK, camera.GetCameraName(name));
  EXPECT_TRUE(name.equals(QELTString(u"Front")));
}
}  // namespace
