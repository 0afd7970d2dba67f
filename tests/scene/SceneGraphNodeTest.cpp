#include "QELTDefaultVisualizationSceneGraphNode.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "QELTDefaultVisualizationAttributes.h"
#include "QELTDefaultVisualizationBoundingVolume.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationPointBody.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "support/TestSupport.h"

namespace {

using Node = QELTDefaultVisualizationSceneGraphNode;
using CountedNode = Counted<QELTDefaultVisualizationSceneGraphNode>;

struct NameCase {
  const char* name;
  const QELTString* constant;
  const char16_t* literal;
};

const NameCase kNameCases[] = {
    {"QELT_VIS_NODE_ROOT", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT, u"Root"},
    {"QELT_VIS_NODE_UNDEFINED", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_UNDEFINED, u"Undefined"},
    {"QELT_VIS_NODE_GEOMETRY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY, u"Geometry"},
    {"QELT_VIS_NODE_PMI", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI, u"PMI"},
    {"QELT_VIS_NODE_MESH", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESH, u"Mesh"},
    {"QELT_VIS_NODE_MESHES", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_MESHES, u"Meshes"},
    {"QELT_VIS_NODE_POINTS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTS, u"Points"},
    {"QELT_VIS_NODE_POINTSET", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_POINTSET, u"PointSet"},
    {"QELT_VIS_NODE_WIREFRAME", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAME, u"Wireframe"},
    {"QELT_VIS_NODE_WIREFRAMES", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_WIREFRAMES, u"Wireframes"},
    {"QELT_VIS_NODE_NOTE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE, u"Note"},
    {"QELT_VIS_NODE_NOTES", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTES, u"Notes"},
    {"QELT_VIS_NODE_FLAGNOTE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_FLAGNOTE, u"FlagNote"},
    {"QELT_VIS_NODE_HUV", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_HUV, u"HUVNote"},
    {"QELT_VIS_NODE_ROUGHNESS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESS, u"Roughness"},
    {"QELT_VIS_NODE_ROUGHNESSES", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROUGHNESSES, u"Roughnesses"},
    {"QELT_VIS_NODE_DATUMS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUMS, u"Datums"},
    {"QELT_VIS_NODE_DATUM_SIMPLE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_SIMPLE, u"SimpleDatum"},
    {"QELT_VIS_NODE_DATUM_TARGET", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_TARGET, u"TargetDatum"},
    {"QELT_VIS_NODE_DATUM_UNKNOWN", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_UNKNOWN, u"UnknownDatum"},
    {"QELT_VIS_NODE_DIMENSIONS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSIONS, u"Dimensions"},
    {"QELT_VIS_NODE_DIMENSION_ANGLE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ANGLE,
     u"AngularDimension"},
    {"QELT_VIS_NODE_DIMENSION_BASIC", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_BASIC,
     u"BasicDimension"},
    {"QELT_VIS_NODE_DIMENSION_CHAMFER", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_CHAMFER,
     u"ChamferDimension"},
    {"QELT_VIS_NODE_DIMENSION_COORDDIM3D", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_COORDDIM3D,
     u"Coordinate3DDimension"},
    {"QELT_VIS_NODE_DIMENSION_DIAMETER", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DIAMETER,
     u"DiameterDimension"},
    {"QELT_VIS_NODE_DIMENSION_DISTANCE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DISTANCE,
     u"DistanceDimension"},
    {"QELT_VIS_NODE_DIMENSION_LENGTH", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LENGTH,
     u"LengthDimension"},
    {"QELT_VIS_NODE_DIMENSION_LINEAR", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_LINEAR,
     u"LinearDimension"},
    {"QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_ANGLE,
     u"OrientedAngularDimension"},
    {"QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR",
     &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR, u"OrientedLinearDimension"},
    {"QELT_VIS_NODE_DIMENSION_RADIUS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_RADIUS,
     u"RadiusDimensioln"},
    {"QELT_VIS_NODE_DIMENSION_UNKNOWN", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_UNKNOWN,
     u"UnknownDimension"},
    {"QELT_VIS_NODE_GEOMTOLS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOLS, u"GeomTols"},
    {"QELT_VIS_NODE_GEOMTOL_ANGULARITY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_ANGULARITY,
     u"AngularityGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_CIRCULARITY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CIRCULARITY,
     u"CircularityGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_COMP_POSITION", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_POSITION,
     u"CompositePositionGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE",
     &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE, u"CompositeProfileOfSurfaceGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_CONCENTRICITY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CONCENTRICITY,
     u"ConcentricityGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_CYLINDRICITY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_CYLINDRICITY,
     u"CylindricityGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_FLATNESS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_FLATNESS,
     u"FlatnessGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_NOTE_ONLY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_NOTE_ONLY,
     u"NoteOnlyGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_PARALLELISM", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PARALLELISM,
     u"ParallelismGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PATTERN_LOCATION,
     u"PatternLocationGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY,
     u"PerpendicularityGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_POSITION", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION,
     u"PositionGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_POSITION_LINE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_LINE,
     u"PositionOfLineGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_POSITION_SURFACE,
     u"PositionOfSurfaceGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_PROFILE_LINE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_LINE,
     u"ProfileOfLineGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE,
     u"ProfileOfSurfaceGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR,
     u"CircularGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL,
     u"TotalRunoutGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS,
     u"StraightnessGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_SYMMETRY", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_SYMMETRY,
     u"SymmetryGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_TOLERANCE", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_TOLERANCE,
     u"ToleranceGeomTol"},
    {"QELT_VIS_NODE_GEOMTOL_UNKNOWN", &QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_UNKNOWN,
     u"UnknownGeomTol"},
};

TEST(SceneGraphNodeNamesTest, EveryNameHasItsLiteralAndNoTwoAreEqual) {
  for (const NameCase& c : kNameCases) {
    EXPECT_EQ(QELTString(c.literal), *c.constant) << "case " << c.name;
    for (const NameCase& other : kNameCases) {
      if (&other == &c) continue;
      EXPECT_FALSE(c.constant->equals(*other.constant)) << "case " << c.name << " vs " << other.name;
    }
  }
}

TEST(SceneGraphNodeTest, NewNodeIsAnEmptyUnnamedLeaf) {
  Node node;
  const QELTVisualizationSceneGraphNode& asInterface = node;
  EXPECT_EQ(0u, node.GetReferenceCount());

  int count = -1;
  EXPECT_EQ(QELT_S_OK, asInterface.GetChildCount(count));
  EXPECT_EQ(0, count);
  bool isLeaf = false;
  EXPECT_EQ(QELT_S_OK, asInterface.IsLeaf(isLeaf));
  EXPECT_TRUE(isLeaf);
  QELTString name(u"stale");
  EXPECT_EQ(QELT_S_OK, asInterface.GetName(name));
  EXPECT_EQ(0, name.length());

  Node other;
  QELTVisualizationSceneGraphNode* child = &other;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, asInterface.GetChildAt(0, child));
  EXPECT_EQ(nullptr, child);

  QELTDefaultVisualizationAttributes attributesDummy;
  QELTVisualizationAttributes* attributes = &attributesDummy;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetAttributes(attributes));
  EXPECT_EQ(nullptr, attributes);
  QELTDefaultVisualizationTransform transformDummy;
  QELTVisualizationTransform* transform = &transformDummy;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetTransform(transform));
  EXPECT_EQ(nullptr, transform);
  QELTDefaultVisualizationBoundingVolume volumeDummy;
  QELTVisualizationBoundingVolume* volume = &volumeDummy;
  EXPECT_EQ(QELT_E_FAIL, asInterface.GetBoundingVolume(volume));
  EXPECT_EQ(nullptr, volume);
  // The four body getters are covered by SceneGraphNodeSlotTest.
}

TEST(SceneGraphNodeTest, NameIsCopiedAndMayBeEmpty) {
  Node node;
  QELTString name(u"Geometry");
  EXPECT_EQ(QELT_S_OK, node.SetName(name));
  name = QELTString(u"changed");
  QELTString read;
  EXPECT_EQ(QELT_S_OK, node.GetName(read));
  EXPECT_EQ(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY, read);
  EXPECT_EQ(QELT_S_OK, node.SetName(QELTString()));
  EXPECT_EQ(QELT_S_OK, node.GetName(read));
  EXPECT_EQ(0, read.length());
}

TEST(SceneGraphNodeTest, ChildrenKeepTheirOrderAndIndicesOutsideAreRefused) {
  Node parent;
  Node* children[3] = {new Node, new Node, new Node};
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, parent.AddChild(nullptr));
  for (Node* child : children) ASSERT_EQ(QELT_S_OK, parent.AddChild(child));

  int count = 0;
  EXPECT_EQ(QELT_S_OK, parent.GetChildCount(count));
  EXPECT_EQ(3, count);
  bool isLeaf = true;
  EXPECT_EQ(QELT_S_OK, parent.IsLeaf(isLeaf));
  EXPECT_FALSE(isLeaf);
  for (int i = 0; i < 3; ++i) {
    QELTVisualizationSceneGraphNode* child = nullptr;
    EXPECT_EQ(QELT_S_OK, parent.GetChildAt(i, child)) << "index " << i;
    EXPECT_EQ(children[i], child) << "index " << i;
    EXPECT_EQ(1u, children[i]->GetReferenceCount()) << "index " << i;
  }
  for (int index : {-1, 3, 100}) {
    QELTVisualizationSceneGraphNode* child = children[0];
    EXPECT_EQ(QELT_E_INVALID_ARGUMENT, parent.GetChildAt(index, child)) << "index " << index;
    EXPECT_EQ(nullptr, child) << "index " << index;
  }
}

TEST(SceneGraphNodeTest, SameChildTwiceHoldsTwoReferences) {
  int destroyed = 0;
  auto* child = new CountedNode(&destroyed);
  auto* parent = new Node;
  ASSERT_EQ(QELT_S_OK, parent->AddChild(child));
  ASSERT_EQ(QELT_S_OK, parent->AddChild(child));
  EXPECT_EQ(2u, child->GetReferenceCount());
  QELTVisualizationSceneGraphNode* first = nullptr;
  QELTVisualizationSceneGraphNode* second = nullptr;
  EXPECT_EQ(QELT_S_OK, parent->GetChildAt(0, first));
  EXPECT_EQ(QELT_S_OK, parent->GetChildAt(1, second));
  EXPECT_EQ(child, first);
  EXPECT_EQ(child, second);
  delete parent;
  EXPECT_EQ(1, destroyed);
}

TEST(SceneGraphNodeTest, ChildOfTwoParentsGoesWithTheSecond) {
  int destroyed = 0;
  auto* child = new CountedNode(&destroyed);
  auto* firstParent = new Node;
  auto* secondParent = new Node;
  ASSERT_EQ(QELT_S_OK, firstParent->AddChild(child));
  ASSERT_EQ(QELT_S_OK, secondParent->AddChild(child));
  delete firstParent;
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(1u, child->GetReferenceCount());
  delete secondParent;
  EXPECT_EQ(1, destroyed);
}

TEST(SceneGraphNodeTest, DetachChildrenReleasesOnlyTheChildren) {
  int unheldDestroyed = 0, keptDestroyed = 0;
  auto* unheld = new CountedNode(&unheldDestroyed);
  QELTDefaultVisualizationSceneGraphNodeHandle kept(new CountedNode(&keptDestroyed));
  auto* attributes = new QELTDefaultVisualizationAttributes;
  auto* transform = new QELTDefaultVisualizationTransform;
  auto* volume = new QELTDefaultVisualizationBoundingVolume;

  Node parent;
  ASSERT_EQ(QELT_S_OK, parent.SetName(QELTString(u"Root")));
  ASSERT_EQ(QELT_S_OK, parent.SetAttributes(attributes));
  ASSERT_EQ(QELT_S_OK, parent.SetTransform(transform));
  ASSERT_EQ(QELT_S_OK, parent.SetBoundingVolume(volume));
  ASSERT_EQ(QELT_S_OK, parent.AddChild(unheld));
  ASSERT_EQ(QELT_S_OK, parent.AddChild(kept));
  EXPECT_EQ(2u, kept->GetReferenceCount());

  EXPECT_EQ(QELT_S_OK, parent.DetachChildren());
  EXPECT_EQ(1, unheldDestroyed);
  EXPECT_EQ(0, keptDestroyed);
  EXPECT_EQ(1u, kept->GetReferenceCount());
  bool isLeaf = false;
  EXPECT_EQ(QELT_S_OK, parent.IsLeaf(isLeaf));
  EXPECT_TRUE(isLeaf);
  int count = -1;
  EXPECT_EQ(QELT_S_OK, kept->GetChildCount(count)) << "the detached child is still usable";

  QELTString name;
  QELTVisualizationAttributes* readAttributes = nullptr;
  QELTVisualizationTransform* readTransform = nullptr;
  QELTVisualizationBoundingVolume* readVolume = nullptr;
  EXPECT_EQ(QELT_S_OK, parent.GetName(name));
  EXPECT_EQ(QELTString(u"Root"), name);
  EXPECT_EQ(QELT_S_OK, parent.GetAttributes(readAttributes));
  EXPECT_EQ(attributes, readAttributes);
  EXPECT_EQ(QELT_S_OK, parent.GetTransform(readTransform));
  EXPECT_EQ(transform, readTransform);
  EXPECT_EQ(QELT_S_OK, parent.GetBoundingVolume(readVolume));
  EXPECT_EQ(volume, readVolume);

  EXPECT_EQ(QELT_S_OK, parent.SetVisualizationMeshBody(new QELTDefaultVisualizationMeshBody))
      << "a node without children takes bodies again";
}

TEST(SceneGraphNodeTest, NodeOwnsItsTransformAndBoundingVolumeOutright) {
  int transformsDestroyed = 0, volumesDestroyed = 0;
  auto* transform = new Counted<QELTDefaultVisualizationTransform>(&transformsDestroyed);
  auto* volume = new Counted<QELTDefaultVisualizationBoundingVolume>(&volumesDestroyed);
  auto* node = new Node;
  EXPECT_EQ(QELT_S_OK, node->SetTransform(transform));
  EXPECT_EQ(QELT_S_OK, node->SetBoundingVolume(volume));
  EXPECT_EQ(0u, volume->GetReferenceCount()) << "the bounding volume is not counted";
  delete node;
  EXPECT_EQ(1, transformsDestroyed);
  EXPECT_EQ(1, volumesDestroyed);
}

TEST(SceneGraphNodeTest, ReplacedTransformAndBoundingVolumeReturnToTheCaller) {
  int destroyed = 0;
  auto* firstTransform = new Counted<QELTDefaultVisualizationTransform>(&destroyed);
  auto* firstVolume = new Counted<QELTDefaultVisualizationBoundingVolume>(&destroyed);
  auto* secondTransform = new Counted<QELTDefaultVisualizationTransform>(&destroyed);
  {
    Node node;
    ASSERT_EQ(QELT_S_OK, node.SetTransform(firstTransform));
    ASSERT_EQ(QELT_S_OK, node.SetBoundingVolume(firstVolume));
    EXPECT_EQ(QELT_S_OK, node.SetTransform(secondTransform));
    EXPECT_EQ(QELT_S_OK, node.SetBoundingVolume(nullptr));
    EXPECT_EQ(0, destroyed);

    QELTVisualizationTransform* transform = nullptr;
    EXPECT_EQ(QELT_S_OK, node.GetTransform(transform));
    EXPECT_EQ(secondTransform, transform);
    QELTVisualizationBoundingVolume* volume = firstVolume;
    EXPECT_EQ(QELT_E_FAIL, node.GetBoundingVolume(volume));
    EXPECT_EQ(nullptr, volume);
  }
  EXPECT_EQ(1, destroyed) << "only the transform still held goes with the node";
  delete firstTransform;
  delete firstVolume;
  EXPECT_EQ(3, destroyed);
}

// One counted slot of a node: the four bodies and the attribute set.
template <typename ObjectT, typename InterfaceT, bool ExclusiveWithChildren>
struct SlotTraits {
  using Object = ObjectT;
  using Interface = InterfaceT;
  static constexpr bool kExclusiveWithChildren = ExclusiveWithChildren;
};
struct PointBodySlot : SlotTraits<QELTDefaultVisualizationPointBody, QELTVisualizationPointBody, true> {
  static QELTResult Get(const QELTVisualizationSceneGraphNode& n, Interface*& out) {
    return n.GetVisualizationPointBody(out);
  }
  static QELTResult Set(Node& n, Interface* in) { return n.SetVisualizationPointBody(in); }
};
struct WireBodySlot : SlotTraits<QELTDefaultVisualizationWireBody, QELTVisualizationWireBody, true> {
  static QELTResult Get(const QELTVisualizationSceneGraphNode& n, Interface*& out) {
    return n.GetVisualizationWireBody(out);
  }
  static QELTResult Set(Node& n, Interface* in) { return n.SetVisualizationWireBody(in); }
};
struct MeshBodySlot : SlotTraits<QELTDefaultVisualizationMeshBody, QELTVisualizationMeshBody, true> {
  static QELTResult Get(const QELTVisualizationSceneGraphNode& n, Interface*& out) {
    return n.GetVisualizationMeshBody(out);
  }
  static QELTResult Set(Node& n, Interface* in) { return n.SetVisualizationMeshBody(in); }
};
struct PMIBodySlot : SlotTraits<QELTDefaultVisualizationPMIBody, QELTVisualizationPMIBody, true> {
  static QELTResult Get(const QELTVisualizationSceneGraphNode& n, Interface*& out) {
    return n.GetVisualizationPMIBody(out);
  }
  static QELTResult Set(Node& n, Interface* in) { return n.SetVisualizationPMIBody(in); }
};
struct AttributesSlot : SlotTraits<QELTDefaultVisualizationAttributes, QELTVisualizationAttributes, false> {
  static QELTResult Get(const QELTVisualizationSceneGraphNode& n, Interface*& out) { return n.GetAttributes(out); }
  static QELTResult Set(Node& n, Interface* in) { return n.SetAttributes(in); }
};

template <typename Slot>
class SceneGraphNodeSlotTest : public ::testing::Test {
 protected:
  using Interface = typename Slot::Interface;
  using Object = Counted<typename Slot::Object>;
};
using Slots = ::testing::Types<PointBodySlot, WireBodySlot, MeshBodySlot, PMIBodySlot, AttributesSlot>;
TYPED_TEST_SUITE(SceneGraphNodeSlotTest, Slots);

TYPED_TEST(SceneGraphNodeSlotTest, NewNodeHasNone) {
  Node node;
  int destroyed = 0;
  typename TestFixture::Object dummy(&destroyed);
  typename TestFixture::Interface* read = &dummy;
  EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(node, read));
  EXPECT_EQ(nullptr, read);
}

TYPED_TEST(SceneGraphNodeSlotTest, NodeHoldsOneReferenceAndReleasesItWhenDestroyed) {
  int firstDestroyed = 0, secondDestroyed = 0;
  auto* first = new typename TestFixture::Object(&firstDestroyed);
  auto* second = new typename TestFixture::Object(&secondDestroyed);
  auto* node = new Node;

  ASSERT_EQ(QELT_S_OK, TypeParam::Set(*node, first));
  EXPECT_EQ(1u, first->GetReferenceCount());
  typename TestFixture::Interface* read = nullptr;
  EXPECT_EQ(QELT_S_OK, TypeParam::Get(*node, read));
  EXPECT_EQ(first, read);
  EXPECT_EQ(1u, first->GetReferenceCount()) << "a getter lends, it takes no reference";
  bool isLeaf = false;
  EXPECT_EQ(QELT_S_OK, node->IsLeaf(isLeaf));
  EXPECT_TRUE(isLeaf);

  ASSERT_EQ(QELT_S_OK, TypeParam::Set(*node, first));
  EXPECT_EQ(1u, first->GetReferenceCount()) << "setting the held object again keeps one reference";
  ASSERT_EQ(QELT_S_OK, TypeParam::Set(*node, second));
  EXPECT_EQ(1, firstDestroyed);
  EXPECT_EQ(1u, second->GetReferenceCount());

  delete node;
  EXPECT_EQ(1, secondDestroyed);
}

TYPED_TEST(SceneGraphNodeSlotTest, ObjectHeldElsewhereOutlivesTheNodeAndNullEmptiesTheSlot) {
  int destroyed = 0;
  auto* object = new typename TestFixture::Object(&destroyed);
  object->RaiseReference();
  {
    Node node;
    ASSERT_EQ(QELT_S_OK, TypeParam::Set(node, object));
    EXPECT_EQ(2u, object->GetReferenceCount());
    EXPECT_EQ(QELT_S_OK, TypeParam::Set(node, nullptr));
    EXPECT_EQ(1u, object->GetReferenceCount());
    typename TestFixture::Interface* read = object;
    EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(node, read));
    EXPECT_EQ(nullptr, read);
    ASSERT_EQ(QELT_S_OK, TypeParam::Set(node, object));
  }
  EXPECT_EQ(0, destroyed);
  EXPECT_EQ(1u, object->GetReferenceCount());
  qeltReleaseReference(object);
  EXPECT_EQ(1, destroyed);
}

TYPED_TEST(SceneGraphNodeSlotTest, ChildrenAndBodiesExcludeEachOther) {
  // Declared before the node: a slot that takes children too keeps `later` until the node dies.
  int laterDestroyed = 0;
  int objectDestroyed = 0;
  auto* object = new typename TestFixture::Object(&objectDestroyed);
  auto* child = new Node;

  Node withObject;
  ASSERT_EQ(QELT_S_OK, TypeParam::Set(withObject, object));
  const QELTResult added = withObject.AddChild(child);
  int count = -1;
  EXPECT_EQ(QELT_S_OK, withObject.GetChildCount(count));
  if (TypeParam::kExclusiveWithChildren) {
    EXPECT_EQ(QELT_E_FAIL, added);
    EXPECT_EQ(0, count);
    EXPECT_EQ(0u, child->GetReferenceCount()) << "a refused child takes no reference";
  } else {
    EXPECT_EQ(QELT_S_OK, added) << "attributes do not exclude children";
    EXPECT_EQ(1, count);
  }

  // Emptying the slot returns the node to a plain leaf that takes children.
  ASSERT_EQ(QELT_S_OK, TypeParam::Set(withObject, nullptr));
  EXPECT_EQ(1, objectDestroyed);
  if (TypeParam::kExclusiveWithChildren) {
    EXPECT_EQ(QELT_S_OK, withObject.AddChild(child));
  }

  // A node with a child refuses bodies, null included, and takes no reference.
  auto* later = new typename TestFixture::Object(&laterDestroyed);
  const QELTResult expected = TypeParam::kExclusiveWithChildren ? QELT_E_FAIL : QELT_S_OK;
  EXPECT_EQ(expected, TypeParam::Set(withObject, nullptr));
  EXPECT_EQ(expected, TypeParam::Set(withObject, later));
  if (TypeParam::kExclusiveWithChildren) {
    EXPECT_EQ(0u, later->GetReferenceCount());
    typename TestFixture::Interface* read = later;
    EXPECT_EQ(QELT_E_FAIL, TypeParam::Get(withObject, read));
    EXPECT_EQ(nullptr, read);
    delete later;
  }
}

// Bodies and transforms record their destruction in one log, so the test sees the order in which
// a tree is taken apart.
template <typename Base>
class Logged : public Base {
 public:
  Logged(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name) {}
  ~Logged() override { m_log->push_back(m_name); }

 private:
  std::vector<std::string>* m_log;
  const char* m_name;
};

TEST(SceneGraphNodeTest, TreeIsReleasedDepthFirstInChildOrder) {
  // root -> { a (transform "a.t") -> { a1 (mesh "m1"), a2 (mesh "m2") }, b (mesh "m3") }
  std::vector<std::string> log;
  auto leaf = [&log](const char* body) {
    auto* node = new Node;
    node->SetVisualizationMeshBody(new Logged<QELTDefaultVisualizationMeshBody>(&log, body));
    return node;
  };
  auto* a = new Node;
  a->AddChild(leaf("m1"));
  a->AddChild(leaf("m2"));
  a->SetTransform(new Logged<QELTDefaultVisualizationTransform>(&log, "a.t"));
  auto* root = new Node;
  root->AddChild(a);
  root->AddChild(leaf("m3"));

  delete root;
  const std::vector<std::string> expected = {"m1", "m2", "a.t", "m3"};
  EXPECT_EQ(expected, log);
}

// Sibling subtrees, each with children of its own, so the release goes down, back up and down again:
// root (t) -> { a (t) -> { a1 (t) -> { mesh m1 }, a2 (t) -> { mesh m2 } }, b (t) -> { mesh m3 },
// mesh m4 }. Every body and transform logs its destruction.
struct BranchingCase {
  const char* name;
  bool detach;  // DetachChildren on the root before it is destroyed
};

constexpr BranchingCase kBranchingCases[] = {{"destroy the root", false}, {"detach, then destroy", true}};

TEST(SceneGraphNodeTest, BranchingTreeIsReleasedChildrenFirstInChildOrder) {
  for (const BranchingCase& c : kBranchingCases) {
    std::vector<std::string> log;
    auto leaf = [&log](const char* body) {
      auto* node = new Node;
      node->SetVisualizationMeshBody(new Logged<QELTDefaultVisualizationMeshBody>(&log, body));
      return node;
    };
    auto inner = [&log](const char* transform, std::initializer_list<Node*> children) {
      auto* node = new Node;
      for (Node* child : children) node->AddChild(child);
      node->SetTransform(new Logged<QELTDefaultVisualizationTransform>(&log, transform));
      return node;
    };
    Node* root = inner("root.t", {inner("a.t", {inner("a1.t", {leaf("m1")}), inner("a2.t", {leaf("m2")})}),
                                  inner("b.t", {leaf("m3")}), leaf("m4")});
    const std::vector<std::string> children = {"m1", "a1.t", "m2", "a2.t", "a.t", "m3", "b.t", "m4"};
    if (c.detach) {
      EXPECT_EQ(QELT_S_OK, root->DetachChildren()) << "case " << c.name;
      EXPECT_EQ(children, log) << "case " << c.name;
    }
    delete root;
    std::vector<std::string> expected = children;
    expected.push_back("root.t");
    EXPECT_EQ(expected, log) << "case " << c.name;
  }
}

// A node of another implementation: it has no children and counts its destruction.
class ForeignNode : public QELTVisualizationSceneGraphNode {
 public:
  explicit ForeignNode(int* destroyed) : m_destroyed(destroyed) {}
  ~ForeignNode() override { ++*m_destroyed; }

  QELTResult GetChildCount(int& count) const override {
    count = 0;
    return QELT_S_OK;
  }
  QELTResult GetChildAt(int, QELTVisualizationSceneGraphNode*& child) const override {
    child = nullptr;
    return QELT_E_INVALID_ARGUMENT;
  }
  QELTResult IsLeaf(bool& isLeaf) const override {
    isLeaf = true;
    return QELT_S_OK;
  }
  QELTResult GetAttributes(QELTVisualizationAttributes*& out) const override { return None(out); }
  QELTResult GetVisualizationPointBody(QELTVisualizationPointBody*& out) const override { return None(out); }
  QELTResult GetVisualizationWireBody(QELTVisualizationWireBody*& out) const override { return None(out); }
  QELTResult GetVisualizationMeshBody(QELTVisualizationMeshBody*& out) const override { return None(out); }
  QELTResult GetVisualizationPMIBody(QELTVisualizationPMIBody*& out) const override { return None(out); }
  QELTResult GetTransform(QELTVisualizationTransform*& out) const override { return None(out); }
  QELTResult GetBoundingVolume(QELTVisualizationBoundingVolume*& out) const override { return None(out); }
  QELTResult GetName(QELTString& name) const override {
    name = QELTString(u"foreign");
    return QELT_S_OK;
  }

 private:
  template <typename T>
  static QELTResult None(T*& out) {
    out = nullptr;
    return QELT_E_FAIL;
  }
  int* m_destroyed;
};

TEST(SceneGraphNodeTest, NodesOfAnotherImplementationAreReleasedByTheSameRule) {
  // parent -> { foreign, inner -> { foreign, kept } }, and `kept` is also held by a handle.
  int foreignDestroyed = 0, keptDestroyed = 0, innerDestroyed = 0;
  auto* foreign = new ForeignNode(&foreignDestroyed);
  auto* kept = new ForeignNode(&keptDestroyed);
  QELTVisualizationSceneGraphNodeHandle keptHandle(kept);
  auto* inner = new CountedNode(&innerDestroyed);
  ASSERT_EQ(QELT_S_OK, inner->AddChild(foreign));
  ASSERT_EQ(QELT_S_OK, inner->AddChild(kept));
  auto* parent = new Node;
  ASSERT_EQ(QELT_S_OK, parent->AddChild(foreign));
  ASSERT_EQ(QELT_S_OK, parent->AddChild(inner));
  EXPECT_EQ(2u, foreign->GetReferenceCount());
  EXPECT_EQ(2u, kept->GetReferenceCount());

  delete parent;
  EXPECT_EQ(1, foreignDestroyed);
  EXPECT_EQ(1, innerDestroyed);
  EXPECT_EQ(0, keptDestroyed);
  EXPECT_EQ(1u, kept->GetReferenceCount());
  keptHandle = QELTVisualizationSceneGraphNodeHandle();
  EXPECT_EQ(1, keptDestroyed);
}

// A producer may hand over a very deep scene (a crafted or broken file). Taking it apart must not
// grow the call stack with the depth, and must destroy every node exactly once.
struct DeepCase {
  const char* name;
  bool detach;  // release through DetachChildren on a root that lives on, else by destroying the root
};

constexpr DeepCase kDeepCases[] = {{"destroy the root", false}, {"detach the root's children", true}};

TEST(SceneGraphNodeTest, MillionDeepChainIsReleasedWithoutRecursion) {
  constexpr int kDepth = 1000000;
  for (const DeepCase& c : kDeepCases) {
    int destroyed = 0;
    auto* root = new CountedNode(&destroyed);
    QELTDefaultVisualizationSceneGraphNodeHandle rootHandle(root);
    Node* last = root;
    for (int i = 1; i < kDepth; ++i) {
      auto* next = new CountedNode(&destroyed);
      ASSERT_EQ(QELT_S_OK, last->AddChild(next)) << "case " << c.name;
      last = next;
    }
    ASSERT_EQ(QELT_S_OK, last->SetVisualizationMeshBody(new QELTDefaultVisualizationMeshBody)) << "case " << c.name;

    if (c.detach) {
      EXPECT_EQ(QELT_S_OK, root->DetachChildren()) << "case " << c.name;
      EXPECT_EQ(kDepth - 1, destroyed) << "case " << c.name;
      bool isLeaf = false;
      EXPECT_EQ(QELT_S_OK, root->IsLeaf(isLeaf)) << "case " << c.name;
      EXPECT_TRUE(isLeaf) << "case " << c.name;
    }
    rootHandle = QELTDefaultVisualizationSceneGraphNodeHandle();
    EXPECT_EQ(kDepth, destroyed) << "case " << c.name;
  }
}

TEST(SceneGraphNodeTest, DeepChainSharedWithAnotherParentStopsAtTheSharedNode) {
  // root -> n1 -> n2 -> ... -> n9, and n5 is also held by a handle: releasing the root destroys
  // root..n4 only; n5..n9 live on until the handle lets go.
  int destroyed = 0;
  std::vector<CountedNode*> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(new CountedNode(&destroyed));
  for (int i = 0; i + 1 < 10; ++i) ASSERT_EQ(QELT_S_OK, chain[i]->AddChild(chain[i + 1]));
  QELTVisualizationSceneGraphNodeHandle shared(chain[5]);

  delete chain[0];
  EXPECT_EQ(5, destroyed);
  EXPECT_EQ(1u, chain[5]->GetReferenceCount());
  int count = 0;
  EXPECT_EQ(QELT_S_OK, chain[5]->GetChildCount(count));
  EXPECT_EQ(1, count);
  shared = QELTVisualizationSceneGraphNodeHandle();
  EXPECT_EQ(10, destroyed);
}

}  // namespace
