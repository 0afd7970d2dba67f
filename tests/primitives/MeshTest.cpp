/*
 * Checks what a mesh does with the data of one face: SetMeshData takes points, normals and
 * tessellation by reference, with an optional color and identifier. The fixture keeps a handle on
 * each array, so a count of 1 means that only the test holds it and 2 that the mesh does too. The
 * tests compare these counts and the returned pointers around each step. Order matters to the
 * mesh: it accepts its data once, and only while neither color nor identifier has been set,
 * whereas PID and solid flag do not block it.
 */
#include <vector>

#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "support/TestSupport.h"

namespace {

// One face's arrays, each held by the fixture through a handle so that the
// tests can read counts before and after the mesh takes and releases them.
class MeshTest : public testing::Test {
 protected:
  MeshTest()
      : m_points(new Counted<QELTDefaultVisualizationPointsArray>(&m_destroyed)),
        m_normals(new Counted<QELTDefaultVisualizationNormalsArray>(&m_destroyed)),
        m_tessellation(new Counted<QELTDefaultVisualizationTessellationArray>(&m_destroyed)),
        m_mesh(new QELTDefaultVisualizationMesh()) {
    const float xyz[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    int triangle[] = {0, 1, 2};
    // Three points with one normal each. SetPoints appends, which a later test uses to show that
    // the mesh shares the array.
    m_points->SetPoints(xyz, 3);
    m_normals->SetNormals(up, 3);
    m_tessellation->AddTessellationData(
        static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(1), triangle, 3);
  }
  // Deleting null does nothing, so a test may destroy the mesh early as long as it also sets the
  // pointer to null.
  ~MeshTest() override { delete m_mesh; }

  QELTResult Fill(QELTVisualizationColor* color = nullptr, QELTVisualizationEntityID* id = nullptr) {
    return m_mesh->SetMeshData(m_points, m_normals, m_tessellation, color, id);
  }

  void ExpectCounts(uint64_t count, const char* name) {
    EXPECT_EQ(m_points->GetReferenceCount(), count) << "case " << name;
    EXPECT_EQ(m_normals->GetReferenceCount(), count) << "case " << name;
    EXPECT_EQ(m_tessellation->GetReferenceCount(), count) << "case " << name;
  }

  // Declared first, so it is initialized before the arrays receive its address and still exists
  // when the handles release them.
  int m_destroyed = 0;
  QELTDefaultVisualizationPointsArrayHandle m_points;
  QELTDefaultVisualizationNormalsArrayHandle m_normals;
  QELTDefaultVisualizationTessellationArrayHandle m_tessellation;
  QELTDefaultVisualizationMesh* m_mesh;
};

// Outputs of the failing getters start with a stale value, because a getter that fails has to
// clear its output as well; with a null start a forgotten reset would go unnoticed. The solid flag
// has a default, false, so its getter succeeds even on a new mesh.
TEST_F(MeshTest, NewMeshHasNothingSet) {
  QELTDefaultVisualizationPointsArray stalePoints;
  QELTVisualizationPointsArray* points = &stalePoints;
  EXPECT_EQ(m_mesh->GetPoints(points), QELT_E_FAIL);
  EXPECT_EQ(points, nullptr);
  QELTDefaultVisualizationNormalsArray staleNormals;
  QELTVisualizationNormalsArray* normals = &staleNormals;
  EXPECT_EQ(m_mesh->GetNormals(normals), QELT_E_FAIL);
  EXPECT_EQ(normals, nullptr);
  QELTDefaultVisualizationTessellationArray staleTessellation;
  QELTDefaultVisualizationColor staleColor;
  QELTVisualizationTessellationArray* tessellation = &staleTessellation;
  QELTVisualizationColor* color = &staleColor;
  EXPECT_EQ(m_mesh->GetMeshDefinition(tessellation, color), QELT_E_FAIL);
  EXPECT_EQ(tessellation, nullptr);
  EXPECT_EQ(color, nullptr);
  QELTDefaultVisualizationEntityID staleID;
  QELTVisualizationEntityID* id = &staleID;
  EXPECT_EQ(m_mesh->GetEntityID(id), QELT_E_FAIL);
  EXPECT_EQ(id, nullptr);
  bool solid = true;
  EXPECT_EQ(m_mesh->GetSolid(solid), QELT_S_OK);
  EXPECT_FALSE(solid);
  QELTString pid(u"stale");
  EXPECT_EQ(m_mesh->GetPID(pid), QELT_E_FAIL);
  EXPECT_EQ(pid.length(), 0);
  QELTString type;
  EXPECT_EQ(m_mesh->GetType(type), QELT_S_OK);
  EXPECT_EQ(type, QELTVisualizationData::QELT_VIS_DATA_MESH);
}

TEST_F(MeshTest, FilledMeshSharesItsArraysAndLeavesMissingColorAndIdentifierUnset) {
  ASSERT_EQ(Fill(), QELT_S_OK);
  ExpectCounts(2, "after SetMeshData");

  QELTVisualizationPointsArray* points = nullptr;
  EXPECT_EQ(m_mesh->GetPoints(points), QELT_S_OK);
  EXPECT_EQ(points, m_points);
  QELTVisualizationNormalsArray* normals = nullptr;
  EXPECT_EQ(m_mesh->GetNormals(normals), QELT_S_OK);
  EXPECT_EQ(normals, m_normals);
  QELTVisualizationTessellationArray* tessellation = nullptr;
  QELTDefaultVisualizationColor staleColor;
  // Starts non-null, so the check below proves that a mesh without a color reports success and
  // still clears the output.
  QELTVisualizationColor* color = &staleColor;
  EXPECT_EQ(m_mesh->GetMeshDefinition(tessellation, color), QELT_S_OK);
  EXPECT_EQ(tessellation, m_tessellation);
  EXPECT_EQ(color, nullptr) << "the internal point set's own color is never exposed";
  QELTVisualizationEntityID* id = nullptr;
  EXPECT_EQ(m_mesh->GetEntityID(id), QELT_E_FAIL);

  // Shared, not copied: what is appended later is seen through the mesh.
  const float more[] = {1, 1, 0};
  ASSERT_EQ(m_points->SetPoints(more, 1), QELT_S_OK);
  int count = 0;
  EXPECT_EQ(points->GetPointCount(count), QELT_S_OK);
  EXPECT_EQ(count, 4);
}

TEST_F(MeshTest, DestroyingTheMeshReleasesEverythingItHeld) {
  // Declared before the handles so that it outlives the objects that write to it when they are
  // destroyed.
  int ownDestroyed = 0;
  QELTDefaultVisualizationColorHandle color(new Counted<QELTDefaultVisualizationColor>(&ownDestroyed));
  QELTDefaultVisualizationEntityIDHandle id(new Counted<QELTDefaultVisualizationEntityID>(&ownDestroyed));
  ASSERT_EQ(Fill(color, id), QELT_S_OK);
  EXPECT_EQ(color->GetReferenceCount(), 2u);
  EXPECT_EQ(id->GetReferenceCount(), 2u);
  delete m_mesh;
  m_mesh = nullptr;
  ExpectCounts(1, "after the mesh is destroyed");
  EXPECT_EQ(color->GetReferenceCount(), 1u);
  EXPECT_EQ(id->GetReferenceCount(), 1u);
  // The test's handles still hold all five objects, so the end of the mesh destroys none of them.
  EXPECT_EQ(m_destroyed + ownDestroyed, 0);
}

// Here no handle exists outside the mesh, so its destructor drops the last reference on three
// arrays, one color and one identifier, which makes five.
TEST(MeshOwnershipTest, ArraysHeldOnlyByTheMeshDieWithIt) {
  int destroyed = 0;
  auto* mesh = new QELTDefaultVisualizationMesh();
  ASSERT_EQ(mesh->SetMeshData(new Counted<QELTDefaultVisualizationPointsArray>(&destroyed),
                              new Counted<QELTDefaultVisualizationNormalsArray>(&destroyed),
                              new Counted<QELTDefaultVisualizationTessellationArray>(&destroyed),
                              new Counted<QELTDefaultVisualizationColor>(&destroyed),
                              new Counted<QELTDefaultVisualizationEntityID>(&destroyed)),
            QELT_S_OK);
  EXPECT_EQ(destroyed, 0);
  delete mesh;
  EXPECT_EQ(destroyed, 5);
}

TEST_F(MeshTest, GivenColorAndIdentifierAreHeldAndHandedOut) {
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor());
  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID());
  ASSERT_EQ(Fill(color, id), QELT_S_OK);
  QELTVisualizationTessellationArray* tessellation = nullptr;
  QELTVisualizationColor* heldColor = nullptr;
  EXPECT_EQ(m_mesh->GetMeshDefinition(tessellation, heldColor), QELT_S_OK);
  EXPECT_EQ(heldColor, color);
  QELTVisualizationEntityID* heldID = nullptr;
  EXPECT_EQ(m_mesh->GetEntityID(heldID), QELT_S_OK);
  EXPECT_EQ(heldID, id);
}

// A flag that is true replaces the array of that name by null in the call.
struct NullArray {
  const char* name;
  bool points;
  bool normals;
  bool tessellation;
};

constexpr NullArray kNullArrays[] = {
    {"null points", true, false, false},
    {"null normals", false, true, false},
    {"null tessellation", false, false, true},
    {"all null", true, true, true},
};

// A refused call must leave nothing behind. The color is passed along to show that it is not taken
// either: its count stays at 1, and a color kept by the mesh would make the final Fill fail.
TEST_F(MeshTest, NullArrayIsRefusedAndChangesNothing) {
  QELTDefaultVisualizationColorHandle color(new QELTDefaultVisualizationColor());
  for (const NullArray& c : kNullArrays) {
    EXPECT_EQ(
        m_mesh->SetMeshData(c.points ? nullptr : static_cast<QELTVisualizationPointsArray*>(m_points),
                            c.normals ? nullptr : static_cast<QELTVisualizationNormalsArray*>(m_normals),
                            c.tessellation ? nullptr : static_cast<QELTVisualizationTessellationArray*>(m_tessellation),
                            color, nullptr),
        QELT_E_INVALID_ARGUMENT)
        << "case " << c.name;
    ExpectCounts(1, c.name);
    EXPECT_EQ(color->GetReferenceCount(), 1u) << "case " << c.name;
  }
  EXPECT_EQ(Fill(), QELT_S_OK) << "the mesh is still empty";
}

struct EarlierSet {
  const char* name;
  void (*apply)(QELTDefaultVisualizationMesh&);
};

// Ways to make a mesh no longer empty, each of which blocks SetMeshData afterwards. The data row
// adds no points or normals to its arrays, so it matters that they were set, not what they
// contain.
const EarlierSet kEarlierSets[] = {
    {"color set first", [](QELTDefaultVisualizationMesh& m) { m.SetMeshColor(new QELTDefaultVisualizationColor()); }},
    {"entity identifier set first",
     [](QELTDefaultVisualizationMesh& m) { m.SetEntityID(new QELTDefaultVisualizationEntityID()); }},
    {"data set first",
     [](QELTDefaultVisualizationMesh& m) {
       int triangle[] = {0, 1, 2};
       auto* tessellation = new QELTDefaultVisualizationTessellationArray();
       tessellation->AddTessellationData(
           static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(1), triangle, 3);
       m.SetMeshData(new QELTDefaultVisualizationPointsArray(), new QELTDefaultVisualizationNormalsArray(),
                     tessellation, nullptr, nullptr);
     }},
};

TEST_F(MeshTest, MeshTakesItsDataOnlyWhileNothingIsSet) {
  for (const EarlierSet& c : kEarlierSets) {
    // The fixture's mesh is not used here, because one row's setting would block the next row too.
    auto* mesh = new QELTDefaultVisualizationMesh();
    c.apply(*mesh);
    QELTVisualizationTessellationArray* before = nullptr;
    QELTVisualizationColor* color = nullptr;
    // Null for the rows that set only a color or an identifier, the earlier tessellation for the
    // data row. Comparing it with the value after the refused call shows that the old content was
    // not replaced.
    mesh->GetMeshDefinition(before, color);
    EXPECT_EQ(mesh->SetMeshData(m_points, m_normals, m_tessellation, nullptr, nullptr), QELT_E_FAIL)
        << "case " << c.name;
    ExpectCounts(1, c.name);
    QELTVisualizationTessellationArray* after = nullptr;
    mesh->GetMeshDefinition(after, color);
    EXPECT_EQ(after, before) << "case " << c.name;
    delete mesh;
  }
}

// Unlike the data, color and identifier can be set again at a later time. The mesh gives up the
// old color when it takes a new one, and a refused null leaves the current one in place. Setting
// the same object twice keeps its count at 2, one for the handle and one for the mesh.
TEST_F(MeshTest, ColorAndIdentifierSettersHoldOneReference) {
  QELTDefaultVisualizationColorHandle first(new QELTDefaultVisualizationColor());
  QELTDefaultVisualizationColorHandle second(new QELTDefaultVisualizationColor());
  ASSERT_EQ(Fill(first), QELT_S_OK);
  EXPECT_EQ(m_mesh->SetMeshColor(nullptr), QELT_E_INVALID_ARGUMENT);
  EXPECT_EQ(first->GetReferenceCount(), 2u);
  ASSERT_EQ(m_mesh->SetMeshColor(second), QELT_S_OK);
  EXPECT_EQ(first->GetReferenceCount(), 1u);
  ASSERT_EQ(m_mesh->SetMeshColor(second), QELT_S_OK);
  EXPECT_EQ(second->GetReferenceCount(), 2u);

  QELTDefaultVisualizationEntityIDHandle id(new QELTDefaultVisualizationEntityID());
  EXPECT_EQ(m_mesh->SetEntityID(nullptr), QELT_E_INVALID_ARGUMENT);
  ASSERT_EQ(m_mesh->SetEntityID(id), QELT_S_OK);
  ASSERT_EQ(m_mesh->SetEntityID(id), QELT_S_OK);
  EXPECT_EQ(id->GetReferenceCount(), 2u);
}

TEST_F(MeshTest, PIDAndSolidFlagRoundTrip) {
  ASSERT_EQ(m_mesh->SetPID(QELTString(u"face-1")), QELT_S_OK);
  ASSERT_EQ(m_mesh->SetSolid(true), QELT_S_OK);
  QELTString pid;
  EXPECT_EQ(m_mesh->GetPID(pid), QELT_S_OK);
  EXPECT_EQ(pid, QELTString(u"face-1"));
  bool solid = false;
  EXPECT_EQ(m_mesh->GetSolid(solid), QELT_S_OK);
  EXPECT_TRUE(solid);
  // Setting a default-constructed string takes the PID back to unset, so the getter fails again.
  ASSERT_EQ(m_mesh->SetPID(QELTString()), QELT_S_OK);
  EXPECT_EQ(m_mesh->GetPID(pid), QELT_E_FAIL);
  EXPECT_EQ(Fill(), QELT_S_OK) << "PID and solid flag do not block the data";
}

// Only null arrays are refused; arrays to which nothing was added are stored and handed out like
// filled ones.
TEST(MeshEmptyArraysTest, EmptyArraysAreAccepted) {
  QELTDefaultVisualizationMesh mesh;
  EXPECT_EQ(mesh.SetMeshData(new QELTDefaultVisualizationPointsArray(), new QELTDefaultVisualizationNormalsArray(),
                             new QELTDefaultVisualizationTessellationArray(), nullptr, nullptr),
            QELT_S_OK);
  QELTVisualizationPointsArray* points = nullptr;
  EXPECT_EQ(mesh.GetPoints(points), QELT_S_OK);
  EXPECT_NE(points, nullptr);
}

}  // namespace
