/*
 * Checks how QELTDefaultVisualizationPoints ties a points array to coordinate indices, a color, a
 * marker style, an entity identifier and a PID. Most tests fill a set through one of the two
 * SetPoints overloads, read it back through Read or the single getters, and compare reference
 * counts or destruction counters to pin down who owns what. The array and the color are counted
 * references, while the identifier is only a borrowed pointer, so the tests keep it alive in a
 * handle of their own. Calls that are refused must leave the earlier contents in place.
 */
#include <vector>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "support/TestSupport.h"

namespace {

using Style = QELTVisualizationPoints::QELTVisualizationMarkerStyle;

// A points array of `n` points whose destruction is counted.
Counted<QELTDefaultVisualizationPointsArray>* NewPoints(int* destroyed, int n) {
  // No handle holds the new object yet. A caller that passes it straight to a set makes that set
  // its only owner; a caller that needs it afterwards wraps it in a handle first.
  auto* points = new Counted<QELTDefaultVisualizationPointsArray>(destroyed);
  // Three floats per point, so n = 4 gives 12. They are all 1.0 because the tests look at offsets
  // and counts, not at coordinates.
  std::vector<float> block(3 * n, 1.0f);
  if (n > 0) points->SetPoints(block.data(), n);
  return points;
}

// Result and outputs of one GetPointData call. The indices and color pointers are borrowed from
// the set and may go stale when it changes; values is a copy that stays valid.
struct PointData {
  QELTResult result;
  const int* indices;
  int count;
  QELTVisualizationColor* color;
  Style style;
  std::vector<int> values;
};

// Only the address matters: an output that still points here was not written.
const int kSentinelIndex = -7;
QELTDefaultVisualizationColor kSentinelColor;

// Reads with outputs preset to sentinels, so tests can see which are written.
PointData Read(const QELTVisualizationPoints& set) {
  // No test stores a count or style of 99, so finding it after the call means the getter left that
  // output alone.
  PointData d{QELT_S_OK, &kSentinelIndex, 99, &kSentinelColor, static_cast<Style>(99), {}};
  d.result = set.GetPointData(d.indices, d.count, d.color, d.style);
  // Copies only from a pointer the getter wrote. The sentinel is a single int, and copying count
  // elements from it could run past its end.
  if (d.indices && d.indices != &kSentinelIndex) d.values.assign(d.indices, d.indices + d.count);
  return d;
}

class PointSetTest : public testing::Test {
 protected:
  // Declared before m_set so that it is destroyed after it: an array the set releases in its
  // destructor still increments a living counter.
  int m_destroyed = 0;
  QELTDefaultVisualizationPoints m_set;
};

// On an empty set the getters differ: GetPoints, GetEntityID and GetPID fail and clear their
// output, GetPointData fails and writes only the count, and GetMarkerStyle and GetType succeed.
TEST_F(PointSetTest, NewPointSetHoldsNothing) {
  QELTDefaultVisualizationPointsArray stale;
  QELTVisualizationPointsArray* points = &stale;
  EXPECT_EQ(m_set.GetPoints(points), QELT_E_FAIL);
  EXPECT_EQ(points, nullptr);

  const PointData d = Read(m_set);
  EXPECT_EQ(d.result, QELT_E_FAIL);
  EXPECT_EQ(d.count, 0);
  EXPECT_EQ(d.indices, &kSentinelIndex) << "left untouched without a points array";
  EXPECT_EQ(d.color, &kSentinelColor);
  EXPECT_EQ(d.style, static_cast<Style>(99));

  Style style = static_cast<Style>(99);
  EXPECT_EQ(m_set.GetMarkerStyle(style), QELT_S_OK);
  EXPECT_EQ(style, static_cast<Style>(0));
  QELTDefaultVisualizationEntityID staleID;
  QELTVisualizationEntityID* id = &staleID;
  EXPECT_EQ(m_set.GetEntityID(id), QELT_E_FAIL);
  EXPECT_EQ(id, nullptr);
  QELTString pid(u"stale");
  EXPECT_EQ(m_set.GetPID(pid), QELT_E_FAIL);
  EXPECT_EQ(pid.length(), 0);
  QELTString type;
  EXPECT_EQ(m_set.GetType(type), QELT_S_OK);
  EXPECT_EQ(type, QELTVisualizationData::QELT_VIS_DATA_POINTS);
}

// Without given indices, point i gets 3 * i, the offset of its x in the flat coordinate block:
// four points give 0, 3, 6, 9. The list is fixed by the first read at the latest, which is why the
// test reads once before it touches the array again.
TEST_F(PointSetTest, MissingIndicesAreGeneratedAsCoordinateOffsetsOnce) {
  auto* points = NewPoints(&m_destroyed, 4);
  ASSERT_EQ(m_set.SetPoints(points, nullptr, nullptr), QELT_S_OK);
  PointData d = Read(m_set);
  EXPECT_EQ(d.result, QELT_S_OK);
  EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6, 9}));
  EXPECT_EQ(d.count, 4);
  ASSERT_NE(d.color, nullptr);
  unsigned short rgb[3] = {0, 0, 0};
  EXPECT_EQ(d.color->GetRGBColor(rgb), QELT_E_FAIL) << "a default color";
  EXPECT_EQ(d.style, static_cast<Style>(0));

  // Generated indices are stored like given ones: later points are not added.
  const float more[] = {2, 2, 2};
  ASSERT_EQ(points->SetPoints(more, 1), QELT_S_OK);
  d = Read(m_set);
  EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6, 9}));
}

TEST_F(PointSetTest, GivenIndicesAreCopiedAndNothingIsGenerated) {
  auto* points = NewPoints(&m_destroyed, 4);
  int indices[] = {3, 9};
  ASSERT_EQ(m_set.SetPoints(points, indices, 2, nullptr, nullptr), QELT_S_OK);
  // If the set had kept the caller's pointer, the read below would give 0, 9 instead of 3, 9.
  indices[0] = 0;
  const PointData d = Read(m_set);
  EXPECT_EQ(d.result, QELT_S_OK);
  EXPECT_EQ(d.values, (std::vector<int>{3, 9}));
  EXPECT_NE(d.indices, indices);
}

TEST_F(PointSetTest, IndicesMaySetFromItsOwnStorage) {
  auto* points = NewPoints(&m_destroyed, 4);
  ASSERT_EQ(m_set.SetPoints(points, nullptr, nullptr), QELT_S_OK);
  const PointData generated = Read(m_set);
  ASSERT_EQ(generated.values, (std::vector<int>{0, 3, 6, 9}));
  // The source lies inside the set's current index list, so the new values must be copied before
  // the old storage is cleared: three values from position 1 of 0, 3, 6, 9 are 3, 6, 9. The array
  // is also held by this set alone, so releasing it before taking it again would destroy it.
  ASSERT_EQ(m_set.SetPoints(points, generated.indices + 1, 3, nullptr, nullptr), QELT_S_OK);
  EXPECT_EQ(Read(m_set).values, (std::vector<int>{3, 6, 9}));
}

TEST_F(PointSetTest, EachSetPointsReplacesIndicesColorAndIdentifier) {
  int colorDestroyed = 0;
  QELTDefaultVisualizationPointsArrayHandle points(NewPoints(&m_destroyed, 4));
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID());
  const int given[] = {3, 9};
  // The color has no holder but the set, so its counter shows the moment the set drops it. The
  // array and the identifier stay alive through the handles above.
  ASSERT_EQ(m_set.SetPoints(points, given, 2, new Counted<QELTDefaultVisualizationColor>(&colorDestroyed), id),
            QELT_S_OK);

  const int other[] = {6};
  ASSERT_EQ(m_set.SetPoints(points, other, 1, nullptr, nullptr), QELT_S_OK);
  PointData d = Read(m_set);
  EXPECT_EQ(d.result, QELT_S_OK);
  EXPECT_EQ(d.values, (std::vector<int>{6}));
  EXPECT_EQ(colorDestroyed, 1) << "the first color is let go";
  ASSERT_NE(d.color, nullptr);
  unsigned short rgb[3] = {0, 0, 0};
  EXPECT_EQ(d.color->GetRGBColor(rgb), QELT_E_FAIL) << "a new default color";
  QELTVisualizationEntityID* heldID = id;
  EXPECT_EQ(m_set.GetEntityID(heldID), QELT_E_FAIL);
  // One reference is the local handle, the other the set. Passing the same array twice must not
  // add a third.
  EXPECT_EQ(points->GetReferenceCount(), 2u);

  // No index count: the earlier indices go and the trivial ones come back.
  for (int count : {0, -5}) {
    // A count of zero or less means no indices, even with a valid block, and a negative count is
    // not an error.
    ASSERT_EQ(m_set.SetPoints(points, other, count, nullptr, nullptr), QELT_S_OK) << "count " << count;
    d = Read(m_set);
    EXPECT_EQ(d.values, (std::vector<int>{0, 3, 6, 9})) << "count " << count;
  }
}

// An array without points still counts as held: the default color is created and only the count is
// zero.
TEST_F(PointSetTest, HeldButEmptyArrayGivesNoIndex) {
  ASSERT_EQ(m_set.SetPoints(NewPoints(&m_destroyed, 0), nullptr, nullptr), QELT_S_OK);
  const PointData d = Read(m_set);
  EXPECT_EQ(d.count, 0);
  EXPECT_NE(d.color, nullptr);
}

TEST_F(PointSetTest, SettingAnotherArrayReleasesTheFirst) {
  QELTDefaultVisualizationPointsArrayHandle first(NewPoints(&m_destroyed, 2));
  QELTDefaultVisualizationPointsArrayHandle second(NewPoints(&m_destroyed, 3));
  ASSERT_EQ(m_set.SetPoints(first, nullptr, nullptr), QELT_S_OK);
  EXPECT_EQ(first->GetReferenceCount(), 2u);
  ASSERT_EQ(m_set.SetPoints(second, nullptr, nullptr), QELT_S_OK);
  EXPECT_EQ(first->GetReferenceCount(), 1u);
  EXPECT_EQ(second->GetReferenceCount(), 2u);
  // Setting the held array again keeps it held.
  ASSERT_EQ(m_set.SetPoints(second, nullptr, nullptr), QELT_S_OK);
  // Still the local handle plus the set: 3 would be a leaked reference, 1 a lost one.
  EXPECT_EQ(second->GetReferenceCount(), 2u);
  QELTVisualizationPointsArray* held = nullptr;
  EXPECT_EQ(m_set.GetPoints(held), QELT_S_OK);
  EXPECT_EQ(held, second);
  EXPECT_EQ(m_destroyed, 0);
}

TEST_F(PointSetTest, ArrayHeldOnlyByThePointSetDiesWithIt) {
  // Allocated on the heap so that the set's destructor runs inside the test, between the two
  // counter checks.
  auto* set = new QELTDefaultVisualizationPoints();
  ASSERT_EQ(set->SetPoints(NewPoints(&m_destroyed, 2), nullptr, nullptr), QELT_S_OK);
  EXPECT_EQ(m_destroyed, 0);
  delete set;
  EXPECT_EQ(m_destroyed, 1);
}

// Arguments of one SetPoints call that must be refused. The flags replace the array or the index
// block by null; count is passed as it stands.
struct Refusal {
  const char* name;
  bool nullPoints;
  bool nullIndices;
  int count;
};

// A null block with a count of 2 is refused, whereas a real block with a count of 0 is accepted
// and leads to generated indices.
constexpr Refusal kRefusals[] = {
    {"null points array", true, false, 2},
    {"null points array, no index", true, true, 0},
    {"null index block with a count", false, true, 2},
};

// The arguments must be checked before anything is stored or released. Since no row alters the
// set, a single filled set serves them all.
TEST_F(PointSetTest, RefusedSetPointsChangesNothing) {
  QELTDefaultVisualizationPointsArrayHandle kept(NewPoints(&m_destroyed, 4));
  QELTDefaultVisualizationPointsArrayHandle other(NewPoints(&m_destroyed, 4));
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor());
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID());
  const int indices[] = {0, 6};
  ASSERT_EQ(m_set.SetPoints(kept, indices, 2, color, id), QELT_S_OK);

  const int otherIndices[] = {3, 9};
  for (const Refusal& c : kRefusals) {
    EXPECT_EQ(m_set.SetPoints(c.nullPoints ? nullptr : static_cast<QELTVisualizationPointsArray*>(other),
                              c.nullIndices ? nullptr : otherIndices, c.count, nullptr, nullptr),
              QELT_E_INVALID_ARGUMENT)
        << "case " << c.name;
    const PointData d = Read(m_set);
    EXPECT_EQ(d.values, (std::vector<int>{0, 6})) << "case " << c.name;
    EXPECT_EQ(d.color, color) << "case " << c.name;
    QELTVisualizationEntityID* heldID = nullptr;
    EXPECT_EQ(m_set.GetEntityID(heldID), QELT_S_OK) << "case " << c.name;
    EXPECT_EQ(heldID, id) << "case " << c.name;
    // 2 is the local handle plus the set. For the other array, 1 is its handle alone, so the
    // refused call took no reference.
    EXPECT_EQ(kept->GetReferenceCount(), 2u) << "case " << c.name;
    EXPECT_EQ(other->GetReferenceCount(), 1u) << "case " << c.name;
  }
  EXPECT_EQ(m_set.SetPoints(nullptr, nullptr, nullptr), QELT_E_INVALID_ARGUMENT);
}

// The set keeps a bare pointer, so whoever supplies the identifier must keep it alive for as long
// as the set may hand it out.
TEST_F(PointSetTest, EntityIdentifierIsReferredToButNeverCounted) {
  int idDestroyed = 0;
  QELTDefaultVisualizationEntityIDHandle id(new Counted<QELTDefaultVisualizationEntityID>(&idDestroyed));
  {
    QELTDefaultVisualizationPoints set;
    ASSERT_EQ(set.SetPoints(NewPoints(&m_destroyed, 1), nullptr, id), QELT_S_OK);
    EXPECT_EQ(id->GetReferenceCount(), 1u);
    QELTVisualizationEntityID* held = nullptr;
    EXPECT_EQ(set.GetEntityID(held), QELT_S_OK);
    EXPECT_EQ(held, id);
    ASSERT_EQ(set.SetEntityID(id), QELT_S_OK);
    EXPECT_EQ(id->GetReferenceCount(), 1u);
  }
  // The set is gone by now. Had it released the identifier, this single reference would have
  // dropped to 0 and destroyed it.
  EXPECT_EQ(id->GetReferenceCount(), 1u);
  EXPECT_EQ(idDestroyed, 0);
}

TEST_F(PointSetTest, SetPointsWithoutIdentifierForgetsTheEarlierOne) {
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID());
  ASSERT_EQ(m_set.SetEntityID(id), QELT_S_OK);
  ASSERT_EQ(m_set.SetPoints(NewPoints(&m_destroyed, 1), nullptr, nullptr), QELT_S_OK);
  QELTVisualizationEntityID* held = id;
  EXPECT_EQ(m_set.GetEntityID(held), QELT_E_FAIL);
  EXPECT_EQ(held, nullptr);
  // The setter refuses null, so forgetting an identifier takes another call, such as the SetPoints
  // above.
  EXPECT_EQ(m_set.SetEntityID(nullptr), QELT_E_INVALID_ARGUMENT);
}

TEST_F(PointSetTest, ColorIsHeldByReference) {
  int colorDestroyed = 0;
  auto* color = new Counted<QELTDefaultVisualizationColor>(&colorDestroyed);
  auto* set = new QELTDefaultVisualizationPoints();
  ASSERT_EQ(set->SetPoints(NewPoints(&m_destroyed, 1), color, nullptr), QELT_S_OK);
  EXPECT_EQ(color->GetReferenceCount(), 1u);
  EXPECT_EQ(set->SetPointsColor(nullptr), QELT_E_INVALID_ARGUMENT);
  // This color is already held, and the set has its only reference: releasing the old color before
  // retaining the new one would destroy it here.
  ASSERT_EQ(set->SetPointsColor(color), QELT_S_OK);
  EXPECT_EQ(color->GetReferenceCount(), 1u);
  EXPECT_EQ(Read(*set).color, color);
  delete set;
  EXPECT_EQ(colorDestroyed, 1);
  EXPECT_EQ(m_destroyed, 1);
}

TEST_F(PointSetTest, RemovePointsKeepsOnlyStyleAndPID) {
  int colorDestroyed = 0;
  QELTDefaultVisualizationPointsArrayHandle points(NewPoints(&m_destroyed, 2));
  ASSERT_EQ(m_set.SetPoints(points, new Counted<QELTDefaultVisualizationColor>(&colorDestroyed), nullptr), QELT_S_OK);
  // Style 2 and a PID both differ from what an empty set reports, so reading them back later
  // proves they were kept and not reset.
  ASSERT_EQ(m_set.SetMarkerStyle(static_cast<Style>(2)), QELT_S_OK);
  ASSERT_EQ(m_set.SetPID(QELTString(u"marker-1")), QELT_S_OK);

  EXPECT_EQ(m_set.RemovePoints(), QELT_S_OK);
  EXPECT_EQ(points->GetReferenceCount(), 1u);
  EXPECT_EQ(colorDestroyed, 1);
  QELTVisualizationPointsArray* held = points;
  EXPECT_EQ(m_set.GetPoints(held), QELT_E_FAIL);
  EXPECT_EQ(held, nullptr);
  Style style = static_cast<Style>(0);
  EXPECT_EQ(m_set.GetMarkerStyle(style), QELT_S_OK);
  EXPECT_EQ(style, static_cast<Style>(2));
  QELTString pid;
  EXPECT_EQ(m_set.GetPID(pid), QELT_S_OK);
  EXPECT_EQ(pid, QELTString(u"marker-1"));
}

// A point set whose color setter refuses the default color it offers: the color must still be
// released (the sanitizer build reports the leak otherwise).
class RefusingPointSet : public QELTDefaultVisualizationPoints {
 public:
  QELTResult SetPointsColor(QELTVisualizationColor* color) override {
    // The color is neither retained nor released here, so SetPoints is left with an object nobody
    // holds.
    offered = color != nullptr;
    return QELT_E_FAIL;
  }
  bool offered = false;
};

TEST(PointSetDefaultsTest, DefaultColorRefusedByAnOverridingSetterIsReleased) {
  int destroyed = 0;
  QELTDefaultVisualizationPointsArrayHandle points(NewPoints(&destroyed, 2));
  RefusingPointSet set;
  // A refused default color does not fail the call: the points are stored and the set simply has
  // no color.
  EXPECT_EQ(set.SetPoints(points, nullptr, nullptr), QELT_S_OK);
  EXPECT_TRUE(set.offered);
  EXPECT_EQ(Read(set).color, nullptr);
}

}  // namespace
