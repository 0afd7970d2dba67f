#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationPointBody.h"
#include "QELTDefaultVisualizationWireBody.h"

#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTDefaultVisualizationWire.h"
#include "support/TestSupport.h"

namespace {

// One list of one body kind: the body, the element interface, the implementation the tests add, and
// the three list operations.
struct MeshFaces {
  using Body = QELTDefaultVisualizationMeshBody;
  using Element = QELTVisualizationMesh;
  using Object = QELTDefaultVisualizationMesh;
  static QELTResult Add(Body& b, Element* e) { return b.AddFace(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetFaceCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetFace(i, e); }
};
struct MeshEdges {
  using Body = QELTDefaultVisualizationMeshBody;
  using Element = QELTVisualizationWire;
  using Object = QELTDefaultVisualizationPolyline;
  static QELTResult Add(Body& b, Element* e) { return b.AddEdge(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetEdgeCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetEdge(i, e); }
};
struct WireWires {
  using Body = QELTDefaultVisualizationWireBody;
  using Element = QELTVisualizationWire;
  using Object = QELTDefaultVisualizationWire;
  static QELTResult Add(Body& b, Element* e) { return b.AddWire(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetWireCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetWire(i, e); }
};
struct PointSets {
  using Body = QELTDefaultVisualizationPointBody;
  using Element = QELTVisualizationPoints;
  using Object = QELTDefaultVisualizationPoints;
  static QELTResult Add(Body& b, Element* e) { return b.AddPointSet(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetPointSetCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetPointSet(i, e); }
};

// The PMI body's texts hold no cell separator here, so the text resolution that their first query
// runs leaves the list as it was added.
struct PMIWires {
  using Body = QELTDefaultVisualizationPMIBody;
  using Element = QELTVisualizationWire;
  using Object = QELTDefaultVisualizationPolyline;
  static QELTResult Add(Body& b, Element* e) { return b.AddWire(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetWireCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetWire(i, e); }
};
struct PMITexts {
  using Body = QELTDefaultVisualizationPMIBody;
  using Element = QELTVisualizationText;
  using Object = QELTDefaultVisualizationText;
  static QELTResult Add(Body& b, Element* e) { return b.AddText(e); }
  static QELTResult Count(const Body& b, int& n) { return b.GetTextCount(n); }
  static QELTResult Get(Body& b, int i, Element*& e) { return b.GetText(i, e); }
};

template <typename List>
class BodyListTest : public ::testing::Test {
 protected:
  using Element = typename List::Element;
  using Object = Counted<typename List::Object>;

  static int CountOf(const typename List::Body& body) {
    int count = -1;
    EXPECT_EQ(QELT_S_OK, List::Count(body, count));
    return count;
  }
  // Reads element `index`, starting from a non-null output so a missing write shows.
  static QELTResult GetAt(typename List::Body& body, int index, Element*& element) {
    static typename List::Object stale;
    element = &stale;
    return List::Get(body, index, element);
  }
};

using Lists = ::testing::Types<MeshFaces, MeshEdges, WireWires, PointSets, PMIWires, PMITexts>;
TYPED_TEST_SUITE(BodyListTest, Lists);

TYPED_TEST(BodyListTest, NewListIsEmptyAndEveryIndexIsOutOfRange) {
  typename TypeParam::Body body;
  EXPECT_EQ(0, TestFixture::CountOf(body));
  typename TestFixture::Element* element = nullptr;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TestFixture::GetAt(body, 0, element));
  EXPECT_EQ(nullptr, element);
}

TYPED_TEST(BodyListTest, NullIsRefused) {
  typename TypeParam::Body body;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TypeParam::Add(body, nullptr));
  EXPECT_EQ(0, TestFixture::CountOf(body));
}

TYPED_TEST(BodyListTest, ElementsKeepTheirOrderAndOutOfRangeIndicesWriteNull) {
  typename TypeParam::Object a, b, c;
  for (auto* e : {&a, &b, &c}) e->RaiseReference();  // stack objects: the body must never delete them
  {
    typename TypeParam::Body body;
    for (auto* e : {&a, &b, &c}) ASSERT_EQ(QELT_S_OK, TypeParam::Add(body, e));
    ASSERT_EQ(3, TestFixture::CountOf(body));

    typename TestFixture::Element* expected[] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      typename TestFixture::Element* element = nullptr;
      EXPECT_EQ(QELT_S_OK, TestFixture::GetAt(body, i, element)) << i;
      EXPECT_EQ(expected[i], element) << i;
      EXPECT_EQ(2u, expected[i]->GetReferenceCount()) << i;  // reading does not count
    }
    for (int index : {-1, 3, 1 << 30}) {
      typename TestFixture::Element* element = nullptr;
      EXPECT_EQ(QELT_E_INVALID_ARGUMENT, TestFixture::GetAt(body, index, element)) << index;
      EXPECT_EQ(nullptr, element) << index;
    }
  }
  for (auto* e : {&a, &b, &c}) EXPECT_EQ(1u, e->GetReferenceCount());
  for (auto* e : {&a, &b, &c}) e->LowerReference();
}

TYPED_TEST(BodyListTest, RepeatedElementIsCountedPerAppearanceAndReleasedWithTheBody) {
  int destroyed = 0;
  auto* element = new typename TestFixture::Object(&destroyed);
  typename TestFixture::Element* asElement = element;
  {
    typename TypeParam::Body body;
    EXPECT_EQ(QELT_S_OK, TypeParam::Add(body, asElement));
    EXPECT_EQ(QELT_S_OK, TypeParam::Add(body, asElement));
    EXPECT_EQ(2, TestFixture::CountOf(body));
    EXPECT_EQ(2u, element->GetReferenceCount());
    typename TestFixture::Element* first = nullptr;
    typename TestFixture::Element* second = nullptr;
    TestFixture::GetAt(body, 0, first);
    TestFixture::GetAt(body, 1, second);
    EXPECT_EQ(asElement, first);
    EXPECT_EQ(asElement, second);
    EXPECT_EQ(0, destroyed);
  }
  EXPECT_EQ(1, destroyed);  // both references given back, destroyed exactly once
}

TYPED_TEST(BodyListTest, ElementReleasedByItsCreatorLivesAsLongAsTheBody) {
  int destroyed = 0;
  auto* body = new typename TypeParam::Body;
  {
    auto* element = new typename TestFixture::Object(&destroyed);
    element->RaiseReference();  // the creator's own reference
    ASSERT_EQ(QELT_S_OK, TypeParam::Add(*body, element));
    qeltReleaseReference(element);  // the creator lets go
    EXPECT_EQ(1u, element->GetReferenceCount());
  }
  EXPECT_EQ(0, destroyed);
  qeltReleaseReference(body);
  EXPECT_EQ(1, destroyed);
}

// The operations every body kind answers the same way.
template <typename Body>
class BodyCommonTest : public ::testing::Test {};

using BodyKinds = ::testing::Types<QELTDefaultVisualizationMeshBody, QELTDefaultVisualizationWireBody,
                                   QELTDefaultVisualizationPointBody, QELTDefaultVisualizationPMIBody>;
TYPED_TEST_SUITE(BodyCommonTest, BodyKinds);

// The geometry type, which every body kind but the PMI body stores.
template <typename Body>
class BodyGeometryTypeTest : public ::testing::Test {};

using GeometryBodyKinds = ::testing::Types<QELTDefaultVisualizationMeshBody, QELTDefaultVisualizationWireBody,
                                           QELTDefaultVisualizationPointBody>;
TYPED_TEST_SUITE(BodyGeometryTypeTest, GeometryBodyKinds);

const QELTString& TypeNameOf(const QELTDefaultVisualizationMeshBody*) {
  return QELTVisualizationBody::QELT_VIS_BODY_MESH;
}
const QELTString& TypeNameOf(const QELTDefaultVisualizationWireBody*) {
  return QELTVisualizationBody::QELT_VIS_BODY_WIRE;
}
const QELTString& TypeNameOf(const QELTDefaultVisualizationPointBody*) {
  return QELTVisualizationBody::QELT_VIS_BODY_POINT;
}
const QELTString& TypeNameOf(const QELTDefaultVisualizationPMIBody*) {
  return QELTVisualizationBody::QELT_VIS_BODY_PMI;
}

TYPED_TEST(BodyCommonTest, NewBodyHasNoNameIdentifierOrGeometryType) {
  TypeParam body;
  QELTVisualizationBody& asBody = body;
  QELTString text(u"stale");
  EXPECT_EQ(QELT_E_FAIL, asBody.GetDisplayName(text));
  EXPECT_EQ(0, text.length());
  text = QELTString(u"stale");
  EXPECT_EQ(QELT_E_FAIL, asBody.GetPID(text));
  EXPECT_EQ(0, text.length());
  QELTDefaultVisualizationEntityID stale;
  QELTVisualizationEntityID* id = &stale;
  EXPECT_EQ(QELT_E_FAIL, asBody.GetEntityID(id));
  EXPECT_EQ(nullptr, id);
  EXPECT_EQ(QELTVisualizationBody::VIZ_GEOMETRY_UNDEFINED, asBody.GetGeometryType());
  EXPECT_FALSE(asBody.IsPart());
  EXPECT_FALSE(asBody.IsConstruction());
  EXPECT_FALSE(asBody.IsZRACG());
  EXPECT_EQ(0u, body.GetReferenceCount());
}

TYPED_TEST(BodyCommonTest, TypeIsTheKindsConstant) {
  TypeParam body;
  QELTString type;
  EXPECT_EQ(QELT_S_OK, static_cast<QELTVisualizationBody&>(body).GetType(type));
  EXPECT_EQ(TypeNameOf(&body), type);
}

struct GeometryCase {
  const char* name;
  int value;
  bool part, construction, zracg;
};

constexpr GeometryCase kGeometryCases[] = {
    {"undefined", 0, false, false, false},   {"part", 1, true, false, false},
    {"construction", 2, false, true, false}, {"ZRA construction geometry", 3, false, false, true},
    {"unknown 7", 7, false, false, false},   {"negative", -1, false, false, false},
};

TYPED_TEST(BodyGeometryTypeTest, GeometryTypeIsStoredUncheckedAndTestedByEquality) {
  for (const GeometryCase& c : kGeometryCases) {
    TypeParam body;
    const auto type = static_cast<QELTVisualizationBody::VizGeometryType_t>(c.value);
    EXPECT_EQ(QELT_S_OK, body.SetGeometryType(type)) << "case " << c.name;
    EXPECT_EQ(c.value, static_cast<int>(body.GetGeometryType())) << "case " << c.name;
    EXPECT_EQ(c.part, body.IsPart()) << "case " << c.name;
    EXPECT_EQ(c.construction, body.IsConstruction()) << "case " << c.name;
    EXPECT_EQ(c.zracg, body.IsZRACG()) << "case " << c.name;
  }
}

TYPED_TEST(BodyCommonTest, NamesAreCopiedAndEmptyOnesReadAsUnset) {
  TypeParam body;
  QELTString read;
  EXPECT_EQ(QELT_S_OK, body.SetDisplayName(QELTString(u"Bracket")));
  EXPECT_EQ(QELT_S_OK, body.SetPID(QELTString(u"PID-1")));
  EXPECT_EQ(QELT_S_OK, body.GetDisplayName(read));
  EXPECT_EQ(QELTString(u"Bracket"), read);
  EXPECT_EQ(QELT_S_OK, body.GetPID(read));
  EXPECT_EQ(QELTString(u"PID-1"), read);

  EXPECT_EQ(QELT_S_OK, body.SetPID(QELTString()));
  EXPECT_EQ(QELT_E_FAIL, body.GetPID(read));
  EXPECT_EQ(0, read.length());
  EXPECT_EQ(QELT_S_OK, body.GetDisplayName(read));  // the two strings are independent
}

TYPED_TEST(BodyCommonTest, EntityIdentifierIsHeldByReference) {
  int destroyed = 0;
  auto* first = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  auto* body = new TypeParam;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, body->SetEntityID(nullptr));
  EXPECT_EQ(QELT_S_OK, body->SetEntityID(first));
  EXPECT_EQ(1u, first->GetReferenceCount());
  EXPECT_EQ(QELT_S_OK, body->SetEntityID(first));  // the identifier already held stays held
  EXPECT_EQ(1u, first->GetReferenceCount());
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, body->SetEntityID(nullptr));

  QELTVisualizationEntityID* read = nullptr;
  EXPECT_EQ(QELT_S_OK, body->GetEntityID(read));
  EXPECT_EQ(static_cast<QELTVisualizationEntityID*>(first), read);

  auto* second = new Counted<QELTDefaultVisualizationEntityID>(&destroyed);
  EXPECT_EQ(QELT_S_OK, body->SetEntityID(second));
  EXPECT_EQ(1, destroyed);  // the first had no other holder
  delete body;              // a body nothing holds is deleted by its creator
  EXPECT_EQ(2, destroyed);
}

TEST(BodyTypeNamesTest, ConstantsMatchTheirLiterals) {
  struct Case {
    const char* name;
    const QELTString& constant;
    const char16_t* literal;
  };
  const Case cases[] = {
      {"mesh", QELTVisualizationBody::QELT_VIS_BODY_MESH, u"QELTVisualizationMeshBody"},
      {"PMI", QELTVisualizationBody::QELT_VIS_BODY_PMI, u"QELTVisualizationPMIBody"},
      {"point", QELTVisualizationBody::QELT_VIS_BODY_POINT, u"QELTVisualizationPointBody"},
      {"wire", QELTVisualizationBody::QELT_VIS_BODY_WIRE, u"QELTVisualizationWireBody"},
  };
  for (const Case& c : cases) EXPECT_EQ(QELTString(c.literal), c.constant) << "case " << c.name;
}

TEST(MeshBodyTest, FacesAndEdgesAreSeparateLists) {
  QELTDefaultVisualizationMeshBody body;
  body.AddFace(new QELTDefaultVisualizationMesh);
  int faces = 0, edges = -1;
  EXPECT_EQ(QELT_S_OK, body.GetFaceCount(faces));
  EXPECT_EQ(QELT_S_OK, body.GetEdgeCount(edges));
  EXPECT_EQ(1, faces);
  EXPECT_EQ(0, edges);
  QELTVisualizationWire* edge = nullptr;
  EXPECT_EQ(QELT_E_INVALID_ARGUMENT, body.GetEdge(0, edge));
}

TEST(BodyHandlesTest, HandlesOfBothKindsHoldTheBody) {
  int destroyed = 0;
  auto* body = new Counted<QELTDefaultVisualizationPointBody>(&destroyed);
  QELTVisualizationPointBodyHandle consumer(body);
  {
    QELTDefaultVisualizationPointBodyHandle producer(body);
    EXPECT_EQ(2u, body->GetReferenceCount());
    EXPECT_EQ(static_cast<QELTVisualizationPointBody*>(body), consumer);
  }
  EXPECT_EQ(0, destroyed);
  consumer = QELTVisualizationPointBodyHandle();
  EXPECT_EQ(1, destroyed);
}

}  // namespace
