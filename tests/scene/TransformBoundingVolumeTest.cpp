/*
 * Pins down how the default transform and the default bounding volume store and return their
 * values. Values are written with the setters and read back, in several tests through the abstract
 * interface, to show that both views share one state. A transform always has a value, starting as
 * the identity, while a box or sphere counts as unset as long as one of its numbers equals the
 * largest finite float. That state is judged on reading, so a setter can succeed and the matching
 * getter still fail. Each test builds its own objects, so the tests can run in any order.
 */
#include "QELTDefaultVisualizationBoundingVolume.h"
#include "QELTDefaultVisualizationTransform.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "support/TestSupport.h"

namespace {

// Marks a number as unset. It is an ordinary finite float that compares equal to itself, so the
// tests can use EXPECT_EQ on it, which would not work with NaN.
constexpr float kUnset = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Checked at compile time because the plain delete in ValuesComeBackInTheirOwnPositions depends on
// it: a counted object would be released through handles instead.
static_assert(!std::is_base_of<QELTReferenceCount, QELTVisualizationTransform>::value,
              "a transform is owned outright by its node, never counted");

TEST(TransformTest, NewTransformIsTheIdentityWithoutTranslation) {
  QELTDefaultVisualizationTransform transform;
  QELTVisualizationTransform& asInterface = transform;
  float matrix[3][3];
  float translation[3] = {7.0f, 7.0f, 7.0f};
  // Filled with a value that is neither 0 nor 1, so an element the getter fails to write shows up
  // as 7.
  for (auto& row : matrix)
    for (float& value : row) value = 7.0f;

  EXPECT_EQ(QELT_S_OK, asInterface.GetTransform(matrix, translation));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(i == j ? 1.0f : 0.0f, matrix[i][j]) << i << "," << j;
    EXPECT_EQ(0.0f, translation[i]) << i;
  }
}

TEST(TransformTest, ValuesComeBackInTheirOwnPositions) {
  float matrix[3][3];
  // Gives each element its own value, so a transposed or shifted copy is caught: [1][2] is 12.5
  // while [2][1] is 21.5. These values are exact in a float, so comparing with EXPECT_EQ is sound.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) matrix[i][j] = 10.0f * i + j + 0.5f;
  // NaN and a number close to the float limit must pass through unchanged, which shows that the
  // setter does not filter by range.
  const float translation[3] = {-1.0f, kNaN, 3.0e38f};

  auto* transform = new QELTDefaultVisualizationTransform;
  EXPECT_EQ(QELT_S_OK, transform->SetTransform(matrix, translation));
  QELTVisualizationTransform* asInterface = transform;

  float readMatrix[3][3] = {};
  float readTranslation[3] = {};
  EXPECT_EQ(QELT_S_OK, asInterface->GetTransform(readMatrix, readTranslation));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(matrix[i][j], readMatrix[i][j]) << i << "," << j;
  EXPECT_EQ(-1.0f, readTranslation[0]);
  // NaN never compares equal, even to itself, so EXPECT_EQ cannot be used for this element.
  EXPECT_TRUE(std::isnan(readTranslation[1]));
  EXPECT_EQ(3.0e38f, readTranslation[2]);
  delete asInterface;  // destroyed through the interface's virtual destructor
}

TEST(BoundingVolumeTest, NewVolumeHasNeitherBoxNorSphere) {
  QELTDefaultVisualizationBoundingVolume volume;
  QELTVisualizationBoundingVolume& asInterface = volume;
  float lower[3] = {};
  float upper[3] = {};
  // A failing read still writes its outputs. The arrays start at zero, so finding the sentinel in
  // them proves the getter copied the stored values before reporting failure.
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetBoundingBox(lower, upper));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kUnset, lower[i]) << i;
    EXPECT_EQ(kUnset, upper[i]) << i;
  }
  float centre[3] = {};
  float radius = 0.0f;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetBoundingSphere(centre, radius));
  for (float c : centre) EXPECT_EQ(kUnset, c);
  EXPECT_EQ(kUnset, radius);
}

TEST(BoundingVolumeTest, TypeIsTheBoundingVolumeConstantWhateverIsSet) {
  QELTDefaultVisualizationBoundingVolume volume;
  QELTVisualizationAttribute& asAttribute = volume;
  // Starts with other text to show that GetType replaces the string rather than appending to it or
  // leaving it alone.
  QELTString type(u"prefilled");
  EXPECT_EQ(QELT_S_OK, asAttribute.GetType(type));
  EXPECT_EQ(QELTString(u"QELTVisualizationBoundingVolume"), type);
  EXPECT_EQ(QELTVisualizationAttribute::QELT_VIS_ATTR_BOUNDINGVOLUME, type);

  float lower[3] = {0, 0, 0};
  float upper[3] = {1, 1, 1};
  volume.SetBoundingBox(lower, upper);
  // Drops the first answer, so the second check cannot pass on a leftover value.
  type = QELTString();
  EXPECT_EQ(QELT_S_OK, asAttribute.GetType(type));
  EXPECT_EQ(QELTVisualizationAttribute::QELT_VIS_ATTR_BOUNDINGVOLUME, type);
}

TEST(BoundingVolumeTest, AttributeTypeNames) {
  // Spells each name out a second time as a literal, so a changed constant fails here even if the
  // code using it changes along with it.
  struct Case {
    const char* name;
    const QELTString& constant;
    const char16_t* literal;
  };
  const Case cases[] = {
      {"bounding volume", QELTVisualizationAttribute::QELT_VIS_ATTR_BOUNDINGVOLUME, u"QELTVisualizationBoundingVolume"},
      {"color", QELTVisualizationAttribute::QELT_VIS_ATTR_COLOR, u"QELTVisualizationColor"},
      {"font", QELTVisualizationAttribute::QELT_VIS_ATTR_FONT, u"QELTVisualizationFont"},
      {"hidden", QELTVisualizationAttribute::QELT_VIS_ATTR_HIDDEN, u"QELTVisualizationHidden"},
      {"transform", QELTVisualizationAttribute::QELT_VIS_ATTR_TRANSFORM, u"QELTVisualizationTransform"},
  };
  for (const Case& c : cases) EXPECT_EQ(QELTString(c.literal), c.constant) << "case " << c.name;
}

// Setting one shape must not make the other appear set, so each direction gets a fresh volume.
TEST(BoundingVolumeTest, BoxAndSphereAreIndependent) {
  float lower[3] = {-1, -2, -3};
  float upper[3] = {1, 2, 3};
  float centre[3] = {1, 2, 3};
  float readLower[3], readUpper[3], readCentre[3];
  float radius = 0.0f;

  QELTDefaultVisualizationBoundingVolume boxOnly;
  EXPECT_EQ(QELT_S_OK, boxOnly.SetBoundingBox(lower, upper));
  EXPECT_EQ(QELT_S_OK, boxOnly.GetBoundingBox(readLower, readUpper));
  EXPECT_EQ(QELT_E_FAIL, boxOnly.GetBoundingSphere(readCentre, radius));
  EXPECT_EQ(kUnset, radius);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lower[i], readLower[i]);
    EXPECT_EQ(upper[i], readUpper[i]);
  }

  QELTDefaultVisualizationBoundingVolume sphereOnly;
  // Zero is a valid radius and counts as set: a point-sized sphere is not the same as no sphere.
  EXPECT_EQ(QELT_S_OK, sphereOnly.SetBoundingSphere(centre, 0.0f));
  EXPECT_EQ(QELT_S_OK, sphereOnly.GetBoundingSphere(readCentre, radius));
  EXPECT_EQ(QELT_E_FAIL, sphereOnly.GetBoundingBox(readLower, readUpper));
  EXPECT_EQ(0.0f, radius);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(centre[i], readCentre[i]);
}

// One sentinel among the six coordinates is enough to make the whole box unset.
TEST(BoundingVolumeTest, BoxWithAnyCoordinateAtTheSentinelIsUnset) {
  for (int position = 0; position < 6; ++position) {
    float values[6] = {-1, -2, -3, 1, 2, 3};
    // Positions 0 to 2 fall in the lower corner and 3 to 5 in the upper one, so position 4 makes
    // the upper corner {1, sentinel, 3}.
    values[position] = kUnset;
    QELTDefaultVisualizationBoundingVolume volume;
    EXPECT_EQ(QELT_S_OK, volume.SetBoundingBox(values, values + 3));
    float read[6] = {};
    EXPECT_EQ(QELT_E_FAIL, volume.GetBoundingBox(read, read + 3)) << "position " << position;
    // The five ordinary coordinates come back too, so a failed read returns what was stored and
    // does not overwrite the box with sentinels.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(values[i], read[i]) << "position " << position;
  }
}

TEST(BoundingVolumeTest, BoxIsStoredUncheckedAndNaNCountsAsSet) {
  float lower[3] = {5, kNaN, -kInf};
  float upper[3] = {-5, 0, 0x1.fffffcp+127f};  // lower above upper, and the float just below the sentinel
  QELTDefaultVisualizationBoundingVolume volume;
  EXPECT_EQ(QELT_S_OK, volume.SetBoundingBox(lower, upper));
  float readLower[3], readUpper[3];
  // Succeeds because no coordinate equals the sentinel exactly: NaN is unequal to everything, and
  // the float one step below the maximum is a different value.
  EXPECT_EQ(QELT_S_OK, volume.GetBoundingBox(readLower, readUpper));
  EXPECT_EQ(5.0f, readLower[0]);
  EXPECT_TRUE(std::isnan(readLower[1]));
  EXPECT_EQ(-5.0f, readUpper[0]);
}

// One attempt to replace an existing sphere, with the result codes expected from the setter and
// from the read that follows.
struct SphereCase {
  const char* name;
  float centre[3];
  float radius;
  long expectedSet;
  long expectedGet;  // after the set, on a volume that held the sphere (9, 9, 9) r 4
};

// Refusal and being unset are separate outcomes. Radius -1 is refused, so the read succeeds with
// the old sphere, whereas a sentinel radius is accepted and makes the read fail. Negative zero and
// NaN pass because neither is less than zero, while -0x1p-149f, the negative float closest to
// zero, is refused.
constexpr SphereCase kSphereCases[] = {
    {"zero radius", {1, 2, 3}, 0.0f, QELT_S_OK, QELT_S_OK},
    {"ordinary", {1, 2, 3}, 2.5f, QELT_S_OK, QELT_S_OK},
    {"negative zero", {1, 2, 3}, -0.0f, QELT_S_OK, QELT_S_OK},
    {"negative", {1, 2, 3}, -1.0f, QELT_E_INVALID_ARGUMENT, QELT_S_OK},
    {"smallest negative", {1, 2, 3}, -0x1p-149f, QELT_E_INVALID_ARGUMENT, QELT_S_OK},
    {"minus infinity", {1, 2, 3}, -kInf, QELT_E_INVALID_ARGUMENT, QELT_S_OK},
    {"NaN radius, not below 0", {1, 2, 3}, kNaN, QELT_S_OK, QELT_S_OK},
    {"sentinel radius", {1, 2, 3}, kUnset, QELT_S_OK, QELT_E_FAIL},
    {"sentinel centre", {1, kUnset, 3}, 1.0f, QELT_S_OK, QELT_E_FAIL},
};

TEST(BoundingVolumeTest, SphereRadiusBelowZeroIsRefusedAndChangesNothing) {
  for (const SphereCase& c : kSphereCases) {
    QELTDefaultVisualizationBoundingVolume volume;
    float previous[3] = {9, 9, 9};
    ASSERT_EQ(QELT_S_OK, volume.SetBoundingSphere(previous, 4.0f));

    float centre[3] = {c.centre[0], c.centre[1], c.centre[2]};
    EXPECT_EQ(c.expectedSet, volume.SetBoundingSphere(centre, c.radius)) << "case " << c.name;
    float read[3] = {};
    float radius = 0.0f;
    EXPECT_EQ(c.expectedGet, volume.GetBoundingSphere(read, radius)) << "case " << c.name;
    // Depends on the setter's result, not the getter's: the sentinel rows are stored and must be
    // read back even though the read reports failure. A refused row must still show centre 9 and
    // radius 4.
    const bool stored = c.expectedSet == QELT_S_OK;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stored ? c.centre[i] : 9.0f, read[i]) << "case " << c.name;
    if (stored && std::isnan(c.radius)) {
      EXPECT_TRUE(std::isnan(radius)) << "case " << c.name;
    } else {
      EXPECT_EQ(stored ? c.radius : 4.0f, radius) << "case " << c.name;
    }
  }
}

TEST(BoundingVolumeTest, HandlesCountAndReleaseTheVolume) {
  int destroyed = 0;
  // Never deleted by hand. The two handles below own it, so the pointer must not be used after
  // their scope ends.
  auto* volume = new Counted<QELTDefaultVisualizationBoundingVolume>(&destroyed);
  {
    QELTVisualizationBoundingVolumeHandle consumer(volume);
    QELTDefaultVisualizationBoundingVolumeHandle producer(volume);
    // Handles of the interface type and of the concrete type must share one count in the object.
    // With separate counts, the first handle to go would destroy the volume under the other.
    EXPECT_EQ(2u, volume->GetReferenceCount());
    EXPECT_EQ(static_cast<QELTVisualizationBoundingVolume*>(volume), consumer);
  }
  EXPECT_EQ(1, destroyed);
}

TEST(PlacementNullArgumentsTest, NullArraysAreRefusedAndChangeNothing) {
  float a[3] = {1, 2, 3};
  float b[3] = {4, 5, 6};
  float matrix[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};

  QELTDefaultVisualizationTransform transform;
  // Stores known values first, so a refused call that wrote even one of its arguments would be
  // noticed below.
  ASSERT_EQ(transform.SetTransform(matrix, a), QELT_S_OK);
  EXPECT_EQ(transform.SetTransform(nullptr, b), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(transform.SetTransform(matrix, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(transform.GetTransform(nullptr, b), QELT_E_INVALID_ARGUMENT);
  // The stored translation starts with 1, so a partial write would have changed this 4.
  EXPECT_EQ(b[0], 4.0f) << "a refused read writes nothing";
  float outMatrix[3][3];
  float outTranslation[3];
  ASSERT_EQ(transform.GetTransform(outMatrix, outTranslation), QELT_S_OK);
  // Still 3 from the first array. Had the call with the null matrix stored its translation anyway,
  // this would be 6.
  EXPECT_EQ(outTranslation[2], 3.0f);
  EXPECT_EQ(outMatrix[1][1], 2.0f);

  QELTDefaultVisualizationBoundingVolume volume;
  // Both shapes are set before the refused calls, so the final reads can succeed only if neither
  // was cleared.
  ASSERT_EQ(volume.SetBoundingBox(a, b), QELT_S_OK);
  ASSERT_EQ(volume.SetBoundingSphere(a, 1.0f), QELT_S_OK);
  EXPECT_EQ(volume.SetBoundingBox(nullptr, b), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(volume.SetBoundingBox(a, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(volume.SetBoundingSphere(nullptr, 2.0f), QELT_E_INVALID_ARGUMENT);
  float radius = 0.0f;
  EXPECT_EQ(volume.GetBoundingSphere(nullptr, radius), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(volume.GetBoundingBox(a, nullptr), QELT_E_INVALID_ARGUMENT);
  float lower[3];
  float upper[3];
  ASSERT_EQ(volume.GetBoundingBox(lower, upper), QELT_S_OK);
  EXPECT_EQ(upper[0], 4.0f);
  float centre[3];
  ASSERT_EQ(volume.GetBoundingSphere(centre, radius), QELT_S_OK);
  EXPECT_EQ(radius, 1.0f) << "the refused sphere must not have replaced the radius";
}

}  // namespace
