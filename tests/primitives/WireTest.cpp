/*
 * Exercises wires and polylines through their setters and queries, watching result codes, output
 * pointers and ownership. Read starts both geometry queries from non-null pointers, so a null
 * afterwards proves that the query cleared its output. Ownership is observed in two ways:
 * reference counts read through handles that the test keeps, and a counter given to Counted
 * objects that shows how many were destroyed. The polyline tests also pin down an order of calls:
 * the data goes in once, before a color or identifier is set, while those two can still change
 * afterwards.
 */
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationWire.h"
#include "support/TestSupport.h"

namespace {

// Pairs each query's result code with the pointers it left behind, so that a failed query's
// outputs can be checked too. The pointers add no reference and stay usable only while the wire or
// the test holds the objects.
struct Geometry {
  QELTResult pointsResult;
  QELTVisualizationPointsArray* points;
  QELTResult definitionResult;
  QELTVisualizationLineDefinitionArray* definition;
  QELTVisualizationColor* color;
};

// Reads both geometry queries with outputs preset to stale objects.
Geometry Read(const QELTVisualizationWire& wire) {
  // Static, so that a pointer which a query fails to overwrite still refers to a live object after
  // Read returns, and the test reports a mismatch instead of reading a dead one.
  static QELTDefaultVisualizationPointsArray stalePoints;
  static QELTDefaultVisualizationLineDefinitionArray staleDefinition;
  static QELTDefaultVisualizationColor staleColor;
  Geometry g{QELT_S_OK, &stalePoints, QELT_S_OK, &staleDefinition, &staleColor};
  g.pointsResult = wire.GetPoints(g.points);
  g.definitionResult = wire.GetLineDefinition(g.definition, g.color);
  return g;
}

TEST(WireTest, PlainWireHasNoGeometryEvenWithAColor) {
  QELTDefaultVisualizationWire wire;
  // The round without a color has to come first: both rounds use the same wire, and SetWireColor
  // refuses null, so the color could not be taken off again.
  for (bool withColor : {false, true}) {
    if (withColor) {
      ASSERT_EQ(wire.SetWireColor(new QELTDefaultVisualizationColor()), QELT_S_OK);
    }
    const Geometry g = Read(wire);
    EXPECT_EQ(g.pointsResult, QELT_E_NOT_IMPLEMENTED) << "with color " << withColor;
    EXPECT_EQ(g.points, nullptr) << "with color " << withColor;
    EXPECT_EQ(g.definitionResult, QELT_E_NOT_IMPLEMENTED) << "with color " << withColor;
    EXPECT_EQ(g.definition, nullptr) << "with color " << withColor;
    // In the second round the wire does hold a color, yet the failing query must not hand it out.
    EXPECT_EQ(g.color, nullptr) << "with color " << withColor;
  }
}

TEST(WireTest, TypeNameTellsPlainWireFromPolyline) {
  // Both objects are reached through the same wire handle type, so the differing answers have to
  // come from the objects themselves.
  QELTVisualizationWireHandle wire(new QELTDefaultVisualizationWire());
  QELTVisualizationWireHandle polyline(new QELTDefaultVisualizationPolyline());
  QELTString type;
  EXPECT_EQ(wire->GetType(type), QELT_S_OK);
  EXPECT_EQ(type, QELTVisualizationData::QELT_VIS_DATA_WIRE);
  // The string still holds the first answer here, so the query has to replace it.
  EXPECT_EQ(polyline->GetType(type), QELT_S_OK);
  EXPECT_EQ(type, QELTVisualizationData::QELT_VIS_DATA_POLYLINE);
}

TEST(WireTest, SettersHoldOneReferenceAndRefuseNull) {
  int destroyed = 0;
  QELTDefaultVisualizationColorHandle color(new Counted<QELTDefaultVisualizationColor>(&destroyed));
  QELTDefaultVisualizationEntityIDHandle id(new Counted<QELTDefaultVisualizationEntityID>(&destroyed));
  // A raw pointer lets the test choose the moment of destruction and read the counts on both sides
  // of it.
  auto* wire = new QELTDefaultVisualizationWire();
  ASSERT_EQ(wire->SetWireColor(color), QELT_S_OK);
  // Setting the same object again must leave the count at 2, one for the test's handle and one for
  // the wire; a setter that only added references would reach 3.
  ASSERT_EQ(wire->SetWireColor(color), QELT_S_OK);
  ASSERT_EQ(wire->SetEntityID(id), QELT_S_OK);
  ASSERT_EQ(wire->SetEntityID(id), QELT_S_OK);
  // A refused null must also leave the held object in place, which the counts and the GetEntityID
  // call below confirm.
  EXPECT_EQ(wire->SetWireColor(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(wire->SetEntityID(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(color->GetReferenceCount(), 2u);
  EXPECT_EQ(id->GetReferenceCount(), 2u);
  QELTVisualizationEntityID* held = nullptr;
  EXPECT_EQ(wire->GetEntityID(held), QELT_S_OK);
  EXPECT_EQ(held, id);

  ASSERT_EQ(wire->SetPID(QELTString(u"edge-3")), QELT_S_OK);
  QELTString pid;
  EXPECT_EQ(wire->GetPID(pid), QELT_S_OK);
  EXPECT_EQ(pid, QELTString(u"edge-3"));

  // The wire gives back one reference per object. The handles still hold theirs, so the counts
  // fall from 2 to 1 and nothing is destroyed.
  delete wire;
  EXPECT_EQ(color->GetReferenceCount(), 1u);
  EXPECT_EQ(id->GetReferenceCount(), 1u);
  EXPECT_EQ(destroyed, 0);
}

TEST(WireTest, NewWireHasNoIdentifierAndNoPID) {
  QELTDefaultVisualizationWire wire;
  // Neither the stale identifier nor the stale string may survive a failed query: callers get null
  // and an empty string along with the error code.
  QELTDefaultVisualizationEntityID staleID;
  QELTVisualizationEntityID* id = &staleID;
  EXPECT_EQ(wire.GetEntityID(id), QELT_E_FAIL);
  EXPECT_EQ(id, nullptr);
  QELTString pid(u"stale");
  EXPECT_EQ(wire.GetPID(pid), QELT_E_FAIL);
  EXPECT_EQ(pid.length(), 0);
}

// A polyline with its arrays held by the fixture, so that counts can be read
// before and after the polyline takes and releases them.
class PolylineTest : public testing::Test {
 protected:
  PolylineTest()
      : m_points(new Counted<QELTDefaultVisualizationPointsArray>(&m_destroyed)),
        m_definition(new Counted<QELTDefaultVisualizationLineDefinitionArray>(&m_destroyed)),
        m_polyline(new QELTDefaultVisualizationPolyline()) {
    // Two points of three floats each. The line entries are offsets into this flat array, so 0 is
    // the first point and 3 the second.
    const float xyz[] = {0, 0, 0, 1, 0, 0};
    const int line[] = {0, 3};
    m_points->SetPoints(xyz, 2);
    m_definition->SetLineDefinitionData(
        static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(1), line, 2);
  }
  // Runs before the handles are destroyed, so the arrays outlive the polyline. A test that deletes
  // the polyline itself must set the pointer to null, which makes this delete do nothing.
  ~PolylineTest() override { delete m_polyline; }

  // Hands back the result instead of asserting success, because several tests expect the fill to
  // be refused.
  QELTResult Fill(QELTVisualizationColor* color = nullptr, QELTVisualizationEntityID* id = nullptr) {
    return m_polyline->SetPolylineData(m_points, m_definition, color, id);
  }

  // Declared before the handles on purpose: it is set to 0 before its address is passed to the
  // Counted arrays, and it outlives them when the fixture is destroyed.
  int m_destroyed = 0;
  QELTDefaultVisualizationPointsArrayHandle m_points;
  QELTDefaultVisualizationLineDefinitionArrayHandle m_definition;
  QELTDefaultVisualizationPolyline* m_polyline;
};

// An empty polyline answers with QELT_E_FAIL, whereas a plain wire answers QELT_E_NOT_IMPLEMENTED:
// the polyline supports the queries but has no data yet.
TEST_F(PolylineTest, NewPolylineHasNoGeometry) {
  const Geometry g = Read(*m_polyline);
  EXPECT_EQ(g.pointsResult, QELT_E_FAIL);
  EXPECT_EQ(g.points, nullptr);
  EXPECT_EQ(g.definitionResult, QELT_E_FAIL);
  EXPECT_EQ(g.definition, nullptr);
  EXPECT_EQ(g.color, nullptr);
}

TEST_F(PolylineTest, FilledWithoutColorOrIdentifierGetsDefaultsOfItsOwn) {
  ASSERT_EQ(Fill(), QELT_S_OK);
  const Geometry g = Read(*m_polyline);
  EXPECT_EQ(g.pointsResult, QELT_S_OK);
  EXPECT_EQ(g.points, m_points);
  EXPECT_EQ(g.definitionResult, QELT_S_OK);
  EXPECT_EQ(g.definition, m_definition);
  ASSERT_NE(g.color, nullptr);
  // The default color exists as an object but carries no RGB value, so asking it for one fails.
  unsigned short rgb[3] = {0, 0, 0};
  EXPECT_EQ(g.color->GetRGBColor(rgb), QELT_E_FAIL) << "a default color";
  // The count of 1 is the polyline's own reference; it also shows that the query gave out the
  // pointer without adding one.
  EXPECT_EQ(g.color->GetReferenceCount(), 1u);

  QELTVisualizationEntityID* id = nullptr;
  EXPECT_EQ(m_polyline->GetEntityID(id), QELT_S_OK);
  ASSERT_NE(id, nullptr);
  long number = 0;
  EXPECT_EQ(id->GetLongEntityID(number), QELT_E_FAIL) << "a default identifier";
  EXPECT_EQ(id->GetReferenceCount(), 1u);
}

TEST_F(PolylineTest, ArraysGainOneReferenceAndGetItBackOnDestruction) {
  // Counts the color and identifier apart from the fixture's arrays; the last check adds both
  // counters.
  int ownDestroyed = 0;
  QELTDefaultVisualizationColorHandle color(new Counted<QELTDefaultVisualizationColor>(&ownDestroyed));
  QELTDefaultVisualizationEntityIDHandle id(new Counted<QELTDefaultVisualizationEntityID>(&ownDestroyed));
  ASSERT_EQ(Fill(color, id), QELT_S_OK);
  EXPECT_EQ(m_points->GetReferenceCount(), 2u);
  EXPECT_EQ(m_definition->GetReferenceCount(), 2u);
  EXPECT_EQ(color->GetReferenceCount(), 2u);
  EXPECT_EQ(id->GetReferenceCount(), 2u);
  EXPECT_EQ(Read(*m_polyline).color, color);

  delete m_polyline;
  // Keeps the fixture's destructor from deleting the polyline a second time.
  m_polyline = nullptr;
  EXPECT_EQ(m_points->GetReferenceCount(), 1u);
  EXPECT_EQ(m_definition->GetReferenceCount(), 1u);
  EXPECT_EQ(color->GetReferenceCount(), 1u);
  EXPECT_EQ(id->GetReferenceCount(), 1u);
  EXPECT_EQ(m_destroyed + ownDestroyed, 0);
}

// Does without the fixture, whose handles would keep the arrays alive past the polyline.
TEST(PolylineOwnershipTest, EverythingHeldOnlyByThePolylineDiesWithIt) {
  int destroyed = 0;
  auto* polyline = new QELTDefaultVisualizationPolyline();
  // No handle is kept for any of the four objects, so the polyline's references are the last ones
  // and the counter must go from 0 to 4. The arrays are empty, which the fill accepts.
  ASSERT_EQ(polyline->SetPolylineData(new Counted<QELTDefaultVisualizationPointsArray>(&destroyed),
                                      new Counted<QELTDefaultVisualizationLineDefinitionArray>(&destroyed),
                                      new Counted<QELTDefaultVisualizationColor>(&destroyed),
                                      new Counted<QELTDefaultVisualizationEntityID>(&destroyed)),
            QELT_S_OK);
  EXPECT_EQ(destroyed, 0);
  delete polyline;
  EXPECT_EQ(destroyed, 4);
}

TEST_F(PolylineTest, NullArrayIsRefused) {
  EXPECT_EQ(m_polyline->SetPolylineData(m_points, nullptr, nullptr, nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(m_polyline->SetPolylineData(nullptr, m_definition, nullptr, nullptr), QELT_E_INVALID_ARGUMENT);
  // A fill that took the valid array before noticing the null one would leave a count of 2 here.
  EXPECT_EQ(m_points->GetReferenceCount(), 1u);
  EXPECT_EQ(m_definition->GetReferenceCount(), 1u);
  // A polyline takes data only once, so this success proves that the two refused calls stored
  // nothing.
  EXPECT_EQ(Fill(), QELT_S_OK) << "the polyline is still empty";
}

// A color held beforehand makes the polyline count as already filled. The refused fill must not
// keep a reference to the points either.
TEST_F(PolylineTest, ColorSetFirstBlocksTheData) {
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor());
  ASSERT_EQ(m_polyline->SetWireColor(color), QELT_S_OK);
  EXPECT_EQ(Fill(), QELT_E_FAIL);
  EXPECT_EQ(m_points->GetReferenceCount(), 1u);
  const Geometry g = Read(*m_polyline);
  EXPECT_EQ(g.definitionResult, QELT_E_FAIL) << "a color is held but no line definition";
  EXPECT_EQ(g.definition, nullptr);
  EXPECT_EQ(g.color, nullptr);
}

TEST_F(PolylineTest, IdentifierSetFirstBlocksTheData) {
  ASSERT_EQ(m_polyline->SetEntityID(new QELTDefaultVisualizationEntityID()), QELT_S_OK);
  EXPECT_EQ(Fill(), QELT_E_FAIL);
  // The identifier alone blocks the fill, and the points query still reports that there is no
  // data.
  EXPECT_EQ(Read(*m_polyline).pointsResult, QELT_E_FAIL);
}

TEST_F(PolylineTest, SecondFillIsRefusedAndTheFirstDataStays) {
  ASSERT_EQ(Fill(), QELT_S_OK);
  QELTDefaultVisualizationPointsArrayHandle otherPoints(new QELTDefaultVisualizationPointsArray());
  QELTDefaultVisualizationLineDefinitionArrayHandle otherDefinition(new QELTDefaultVisualizationLineDefinitionArray());
  EXPECT_EQ(m_polyline->SetPolylineData(otherPoints, otherDefinition, nullptr, nullptr), QELT_E_FAIL);
  // Still 1, the test's own handle: the refused fill took no reference to the new arrays.
  EXPECT_EQ(otherPoints->GetReferenceCount(), 1u);
  EXPECT_EQ(otherDefinition->GetReferenceCount(), 1u);
  const Geometry g = Read(*m_polyline);
  EXPECT_EQ(g.points, m_points);
  EXPECT_EQ(g.definition, m_definition);
}

// The reverse order of ColorSetFirstBlocksTheData, and this one is allowed: the setter replaces
// the default color that the fill put in.
TEST_F(PolylineTest, ColorAndIdentifierCanBeReplacedAfterTheData) {
  ASSERT_EQ(Fill(), QELT_S_OK);
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor());
  ASSERT_EQ(m_polyline->SetWireColor(color), QELT_S_OK);
  EXPECT_EQ(Read(*m_polyline).color, color);
  EXPECT_EQ(color->GetReferenceCount(), 2u);
}

// A polyline whose setters refuse the default objects it offers them. A default object nobody keeps
// must still be released: the sanitizer build reports the leak otherwise.
class RefusingPolyline : public QELTDefaultVisualizationPolyline {
 public:
  // Takes no reference, so a default color passed in here has no holder once the call returns. The
  // flag records that a real object was offered, not null.
  QELTResult SetWireColor(QELTVisualizationColor* color) override {
    offeredColor = color != nullptr;
    return QELT_E_FAIL;
  }
  QELTResult SetEntityID(QELTVisualizationEntityID* id) override {
    offeredID = id != nullptr;
    return QELT_E_FAIL;
  }
  bool offeredColor = false;
  bool offeredID = false;
};

TEST(PolylineDefaultsTest, DefaultsRefusedByOverridingSettersAreReleased) {
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  QELTDefaultVisualizationLineDefinitionArrayHandle definition(new QELTDefaultVisualizationLineDefinitionArray);
  const float xyz[] = {0, 0, 0, 1, 0, 0};
  const int line[] = {0, 3};
  points->SetPoints(xyz, 2);
  definition->SetLineDefinitionData(static_cast<QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat>(1),
                                    line, 2);
  RefusingPolyline polyline;
  // The refusals do not make the fill fail; points and definition are accepted all the same.
  EXPECT_EQ(polyline.SetPolylineData(points, definition, nullptr, nullptr), QELT_S_OK);
  EXPECT_TRUE(polyline.offeredColor);
  EXPECT_TRUE(polyline.offeredID);
  QELTVisualizationEntityID* id = nullptr;
  // The override stored nothing, so the inherited getter finds no identifier and clears the
  // output.
  EXPECT_EQ(polyline.GetEntityID(id), QELT_E_FAIL);
  EXPECT_EQ(id, nullptr);
}

}  // namespace
