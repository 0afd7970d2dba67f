// Several threads reading one finished model at once: every getter, the ones that
// hand out counted handles included, on objects shared between nodes, bodies and
// texts. The ThreadSanitizer build reports any data race; every build checks that
// each thread reads what one thread alone reads and that the counts end as they
// started.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "QELTDefaultVisualizationAttributes.h"
#include "QELTDefaultVisualizationBoundingVolume.h"
#include "QELTDefaultVisualizationCamera.h"
#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationCaptureArray.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationExporter.h"
#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationHidden.h"
#include "QELTDefaultVisualizationLineType.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPIDArray.h"
#include "QELTDefaultVisualizationPointBody.h"
#include "QELTDefaultVisualizationPoints.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTDefaultVisualizationView.h"
#include "QELTDefaultVisualizationViewArray.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "pmi/PMITestSupport.h"

namespace {

using pmitest::Framed;
using pmitest::MakePolyline;
using pmitest::MakeProperties;
using pmitest::MakeText;
using pmitest::Utf16;

// Folds a whole walk over a model into one number, so that walks made by several threads at once
// can be compared with a walk made alone. SharedScene builds the model, Reader visits it and feeds
// Digest, and OnThreads runs a callable on kThreads threads and joins them. The first test reads
// the model before sharing it, because first queries store results in it; the second lets first
// queries overlap, each thread on a body of its own. kThreads is also the number of those bodies,
// so it enters the expected reference counts.
constexpr int kThreads = 8;

// Folds everything a reader sees into one number.
class Digest {
 public:
  // The order of calls matters, since each value is mixed into the product of all earlier ones.
  // The multiplier is odd, so the step can be undone modulo 2^64: two walks that differ in just
  // one folded value cannot end on the same number.
  void Add(std::uint64_t value) { m_value = (m_value ^ value) * 0x100000001b3ull; }
  // Going through long sign-extends a negative result code, so it becomes a large 64-bit value,
  // the same one on each thread.
  void Add(const QELTResult& result) { Add(static_cast<std::uint64_t>(static_cast<long>(result))); }
  void Add(const void* pointer) { Add(reinterpret_cast<std::uintptr_t>(pointer)); }
  // Takes the bit pattern, not the numeric value, so the comparison is exact: 0.0 and -0.0 count
  // as different, and a NaN matches a NaN with the same bits. The memcpy reads the bits without
  // breaking the aliasing rules.
  void Add(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The explicit 64-bit type selects the integer overload. A plain 32-bit value, like a bool or
    // an unsigned short, converts equally well to std::uint64_t and to float, so the call would be
    // ambiguous; callers below widen their values for the same reason.
    Add(std::uint64_t{bits});
  }
  // The count is in floats, not in points. With a count of zero the pointer is not read, so it may
  // be null then.
  void Add(const float* values, int count) {
    for (int i = 0; i < count; ++i) Add(values[i]);
  }
  void Add(const int* values, int count) {
    for (int i = 0; i < count; ++i) Add(static_cast<std::uint64_t>(values[i]));
  }
  // Folds the UTF-16 units one by one; an empty string adds nothing, and only the getter's result
  // code stands for it in the digest.
  void Add(const QELTString& text) {
    for (int i = 0; i < text.length(); ++i) Add(std::uint64_t{text.GetAt(i)});
  }
  std::uint64_t Value() const { return m_value; }

 private:
  // The start value must not be zero: from zero, adding a zero gives zero again, and leading zero
  // values would leave no trace.
  std::uint64_t m_value = 0xcbf29ce484222325ull;
};

// A consumer's walk over everything an exporter serves, through the interfaces.
class Reader {
 public:
  // The digest carries on from whatever this Reader has folded before, so a walk can be compared
  // with another only if each uses a fresh Reader, as the tests do. The raw pointers received
  // during the walk are borrowed: nothing here releases them, and the model must outlive the call.
  std::uint64_t Read(QELTVisualizationExporter& exporter) {
    QELTVisualizationSceneGraphNode* root = nullptr;
    m_digest.Add(exporter.GetSceneRoot(root));
    if (root != nullptr) Node(root);
    QELTVisualizationViewArray* views = nullptr;
    m_digest.Add(exporter.GetViews(views));
    if (views != nullptr) Views(*views);
    QELTVisualizationCaptureArray* captures = nullptr;
    m_digest.Add(exporter.GetCaptures(captures));
    if (captures != nullptr) Captures(*captures);
    QELTUnit unit = QELT_UNIT_NONE;
    QELTVisualizationExporter::QELTVisualizationDataSharing sharing{};
    m_digest.Add(exporter.GetVisualizationUnit(unit));
    m_digest.Add(exporter.GetVisualizationDataSharing(sharing));
    // The shift binds tighter than the or, so the unit fills the upper 32 bits and the sharing
    // mode the lower ones, and a change in either shows.
    m_digest.Add(static_cast<std::uint64_t>(unit) << 32 | static_cast<std::uint64_t>(sharing));
    return m_digest.Value();
  }

 private:
  // Null is accepted because a holder may have no list: the capture in SharedScene, for one, is
  // never given its third list.
  void PIDs(QELTVisualizationPIDArray* pids) {
    if (pids == nullptr) return;
    int count = 0;
    m_digest.Add(pids->GetPIDCount(count));
    for (int i = 0; i < count; ++i) {
      QELTString pid;
      m_digest.Add(pids->GetPID(i, pid));
      m_digest.Add(pid);
    }
  }

  void Views(const QELTVisualizationViewArray& views) {
    int count = 0;
    m_digest.Add(views.GetViewCount(count));
    for (int i = 0; i < count; ++i) {
      QELTVisualizationView* view = nullptr;
      // A refused index is skipped before the pointer is used. Its result code is not folded, but
      // the values the view would have added are then absent from the digest.
      if (views.GetView(i, view) != QELT_S_OK) continue;
      QELTString name;
      QELTString pid;
      bool hidden = false;
      // Holds three triples in a row, at offsets 0, 3 and 6, so one call can fold all nine floats.
      // It has no initial values, so the view needs its axis set before the walk, as SharedScene
      // does.
      float axis[9];
      QELTVisualizationPIDArray* pids = nullptr;
      QELTVisualizationEntityID* id = nullptr;
      m_digest.Add(view->GetDisplayName(name));
      m_digest.Add(view->GetIsHidden(hidden));
      m_digest.Add(view->GetViewAxis(axis, axis + 3, axis + 6));
      m_digest.Add(view->GetAnnotationPIDs(pids));
      m_digest.Add(view->GetEntityID(id));
      m_digest.Add(view->GetPID(pid));
      m_digest.Add(name);
      m_digest.Add(pid);
      m_digest.Add(axis, 9);
      m_digest.Add(std::uint64_t{hidden});
      PIDs(pids);
      EntityID(id);
    }
  }

  void Captures(const QELTVisualizationCaptureArray& captures) {
    int count = 0;
    m_digest.Add(captures.GetCaptureCount(count));
    for (int i = 0; i < count; ++i) {
      QELTVisualizationCapture* capture = nullptr;
      if (captures.GetCapture(i, capture) != QELT_S_OK) continue;
      QELTString name;
      QELTString text;
      QELTString pid;
      bool hidden = false;
      bool active = false;
      // Offsets 0, 3 and 6 take the three triples of the clipping plane, and 9 to 12 its four
      // coefficients: 13 floats folded together.
      float plane[13];
      QELTVisualizationCamera* camera = nullptr;
      QELTVisualizationPIDArray* lists[3] = {};
      QELTVisualizationEntityID* id = nullptr;
      m_digest.Add(capture->GetDisplayName(name));
      m_digest.Add(capture->GetIsHidden(hidden));
      m_digest.Add(capture->GetIsActive(active));
      m_digest.Add(capture->GetHiddenText(text));
      m_digest.Add(capture->GetCamera(camera));
      m_digest.Add(capture->GetClippingPlane(plane, plane + 3, plane + 6));
      m_digest.Add(capture->GetClippingPlaneCoefficients(plane[9], plane[10], plane[11], plane[12]));
      m_digest.Add(capture->GetAnnotationPIDs(lists[0]));
      m_digest.Add(capture->GetBodyPIDs(lists[1]));
      m_digest.Add(capture->GetZRACGPIDs(lists[2]));
      m_digest.Add(capture->GetEntityID(id));
      m_digest.Add(capture->GetPID(pid));
      // Packs three flags into separate bits: hidden is 1, active 2, managing geometry 4. A
      // capture that is active and nothing else gives 2, and no two combinations give the same
      // sum.
      m_digest.Add(std::uint64_t{hidden} + 2u * active + 4u * capture->GetManagesGeometry());
      m_digest.Add(name);
      m_digest.Add(text);
      m_digest.Add(pid);
      m_digest.Add(plane, 13);
      for (QELTVisualizationPIDArray* list : lists) PIDs(list);
      EntityID(id);
      if (camera != nullptr) Camera(*camera);
    }
  }

  void Camera(const QELTVisualizationCamera& camera) {
    QELTVisualizationCamera::QELTVisualizationCameraType type{};
    QELTString name;
    // One float each for the view angle and the zoom factor, then three triples at offsets 2, 5
    // and 8 for the orientation, which makes 11.
    float values[11];
    m_digest.Add(camera.GetCameraType(type));
    m_digest.Add(camera.GetCameraName(name));
    m_digest.Add(camera.GetPerspectiveViewAngle(values[0]));
    m_digest.Add(camera.GetOrthographicZoomFactor(values[1]));
    m_digest.Add(camera.GetOrientation(values + 2, values + 5, values + 8));
    m_digest.Add(static_cast<std::uint64_t>(type));
    m_digest.Add(name);
    m_digest.Add(values, 11);
  }

  // Walks depth first and keeps no record of nodes visited, so a node with two parents is read
  // once under each; the shared leaf is therefore read twice per walk. The recursion ends only if
  // no node is among its own descendants.
  void Node(QELTVisualizationSceneGraphNode* node) {
    QELTString name;
    m_digest.Add(node->GetName(name));
    m_digest.Add(name);
    bool leaf = false;
    m_digest.Add(node->IsLeaf(leaf));
    QELTVisualizationAttributes* attributes = nullptr;
    // The result is tested here, not folded, because nodes differ in what they carry: "Wires" is
    // given a body but no attributes. What a node does carry shows up through the values folded
    // for it.
    if (node->GetAttributes(attributes) == QELT_S_OK) Attributes(*attributes);
    QELTVisualizationTransform* transform = nullptr;
    if (node->GetTransform(transform) == QELT_S_OK) {
      float matrix[3][3];
      float translation[3];
      m_digest.Add(transform->GetTransform(matrix, translation));
      // The rows of a built-in array lie next to each other, so the 3 by 3 matrix can be folded as
      // nine floats, row by row.
      m_digest.Add(&matrix[0][0], 9);
      m_digest.Add(translation, 3);
    }
    QELTVisualizationBoundingVolume* volume = nullptr;
    if (node->GetBoundingVolume(volume) == QELT_S_OK) {
      float box[6];
      float centre[3];
      float radius = 0;
      m_digest.Add(volume->GetBoundingBox(box, box + 3));
      m_digest.Add(volume->GetBoundingSphere(centre, radius));
      m_digest.Add(box, 6);
      m_digest.Add(centre, 3);
      m_digest.Add(radius);
    }
    QELTVisualizationMeshBody* meshBody = nullptr;
    if (node->GetVisualizationMeshBody(meshBody) == QELT_S_OK) MeshBody(*meshBody);
    QELTVisualizationWireBody* wireBody = nullptr;
    if (node->GetVisualizationWireBody(wireBody) == QELT_S_OK) WireBody(*wireBody);
    QELTVisualizationPointBody* pointBody = nullptr;
    if (node->GetVisualizationPointBody(pointBody) == QELT_S_OK) PointBody(*pointBody);
    QELTVisualizationPMIBody* pmiBody = nullptr;
    if (node->GetVisualizationPMIBody(pmiBody) == QELT_S_OK) PMIBody(*pmiBody);
    int count = 0;
    m_digest.Add(node->GetChildCount(count));
    for (int i = 0; i < count; ++i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      if (node->GetChildAt(i, child) == QELT_S_OK) Node(child);
    }
  }

  // These getters fill counted handles, and each handle gives its reference back when it goes out
  // of scope. With several threads in here at once, the counts of the shared attributes' color and
  // font rise and fall concurrently, which the count check at the end of the first test relies on.
  void Attributes(const QELTVisualizationAttributes& attributes) {
    QELTVisualizationColorHandle color;
    m_digest.Add(attributes.GetColor(color));
    if (color.IsValid()) Color(color);
    QELTVisualizationHiddenHandle hidden;
    m_digest.Add(attributes.GetHidden(hidden));
    bool isHidden = false;
    if (hidden.IsValid()) m_digest.Add(hidden->GetHidden(isHidden));
    // Folded also when there is no hidden object; it then stands as false.
    m_digest.Add(std::uint64_t{isHidden});
    QELTVisualizationLineTypeHandle lineType;
    m_digest.Add(attributes.GetLineType(lineType));
    if (lineType.IsValid()) {
      QELTVisualizationLineType::QELTVisualizationLineStyle style{};
      float points = 0;
      unsigned long twips = 0;
      m_digest.Add(lineType->GetLineStyle(style));
      m_digest.Add(lineType->GetLineWeightInPoints(points));
      m_digest.Add(lineType->GetLineWeightInTwips(twips));
      m_digest.Add(points);
    }
    QELTVisualizationFontHandle font;
    m_digest.Add(attributes.GetFont(font));
    if (font.IsValid()) Font(font);
  }

  void Color(QELTVisualizationColor* color) {
    if (color == nullptr) return;
    unsigned short rgb[3] = {};
    unsigned short alpha = 0;
    m_digest.Add(color->GetRGBColor(rgb));
    m_digest.Add(color->GetAlpha(alpha));
    // Gives each channel 16 bits of its own. The widening has to come before the shift, as an
    // unsigned short would be promoted to int, which is too narrow for a shift by 32. The scene's
    // 10, 20, 30 become 0xA0014001E.
    m_digest.Add(std::uint64_t{rgb[0]} << 32 | std::uint64_t{rgb[1]} << 16 | rgb[2]);
    m_digest.Add(std::uint64_t{alpha});
  }

  void Font(QELTVisualizationFont* font) {
    QELTString name;
    QELTVisualizationFont::QELTVisualizationFontPitch pitch{};
    float values[5] = {};
    m_digest.Add(font->GetFontName(name));
    m_digest.Add(font->GetFontPitch(pitch));
    m_digest.Add(font->GetSpacingFactor(values[0]));
    m_digest.Add(font->GetWidthScalingFactor(values[1]));
    m_digest.Add(font->GetTextHeight(values[2]));
    m_digest.Add(font->GetSlantAngle(values[3]));
    m_digest.Add(font->GetRotationAngle(values[4]));
    m_digest.Add(name);
    m_digest.Add(values, 5);
  }

  void EntityID(QELTVisualizationEntityID* id) {
    if (id == nullptr) return;
    long number = 0;
    QELTString text;
    m_digest.Add(id->GetLongEntityID(number));
    m_digest.Add(id->GetStringEntityID(text));
    m_digest.Add(static_cast<std::uint64_t>(number));
    m_digest.Add(text);
  }

  void Body(QELTVisualizationBody& body) {
    QELTString type;
    QELTString name;
    QELTString pid;
    QELTVisualizationEntityID* id = nullptr;
    m_digest.Add(body.GetType(type));
    m_digest.Add(body.GetDisplayName(name));
    m_digest.Add(body.GetPID(pid));
    m_digest.Add(body.GetEntityID(id));
    m_digest.Add(type);
    m_digest.Add(name);
    m_digest.Add(pid);
    EntityID(id);
    // The three flags take bits 0 to 2 and the geometry type starts at bit 3. A part that is
    // neither of the other two, with geometry type 2, gives 1 + 16 = 17.
    m_digest.Add(std::uint64_t{body.IsPart()} + 2u * body.IsConstruction() + 4u * body.IsZRACG() +
                 8u * static_cast<std::uint64_t>(body.GetGeometryType()));
  }

  void Data(QELTVisualizationData& data) {
    QELTString type;
    QELTString pid;
    QELTVisualizationEntityID* id = nullptr;
    m_digest.Add(data.GetType(type));
    m_digest.Add(data.GetPID(pid));
    m_digest.Add(data.GetEntityID(id));
    m_digest.Add(type);
    m_digest.Add(pid);
    EntityID(id);
  }

  void Points(QELTVisualizationPointsArray* array) {
    if (array == nullptr) return;
    const float* points = nullptr;
    int count = 0;
    m_digest.Add(array->GetPoints(points, count));
    // The count is in points, with three floats each: the four corners of the plate make twelve
    // floats.
    m_digest.Add(points, 3 * count);
    int pointCount = 0;
    m_digest.Add(array->GetPointCount(pointCount));
    m_digest.Add(std::uint64_t{array->IsEmpty()});
  }

  void Wire(QELTVisualizationWire& wire) {
    Data(wire);
    QELTVisualizationPointsArray* points = nullptr;
    m_digest.Add(wire.GetPoints(points));
    Points(points);
    QELTVisualizationLineDefinitionArray* definition = nullptr;
    QELTVisualizationColor* color = nullptr;
    m_digest.Add(wire.GetLineDefinition(definition, color));
    // Comes before the early return below, so that the color is folded even for a wire without a
    // line definition.
    Color(color);
    if (definition == nullptr) return;
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat format{};
    const int* indices = nullptr;
    int count = 0;
    m_digest.Add(definition->GetLineDefinitionData(format, indices, count));
    m_digest.Add(indices, count);
  }

  void MeshBody(QELTVisualizationMeshBody& body) {
    Body(body);
    int faces = 0;
    m_digest.Add(body.GetFaceCount(faces));
    for (int i = 0; i < faces; ++i) {
      QELTVisualizationMesh* face = nullptr;
      if (body.GetFace(i, face) == QELT_S_OK) Mesh(*face);
    }
    int edges = 0;
    m_digest.Add(body.GetEdgeCount(edges));
    for (int i = 0; i < edges; ++i) {
      QELTVisualizationWire* edge = nullptr;
      if (body.GetEdge(i, edge) == QELT_S_OK) Wire(*edge);
    }
  }

  // The two faces of the plate hold the same points and normals arrays, so one walk reads these
  // arrays more than once. The color and the solid query come before the test for a missing
  // tessellation, as neither depends on it.
  void Mesh(QELTVisualizationMesh& mesh) {
    Data(mesh);
    QELTVisualizationPointsArray* points = nullptr;
    m_digest.Add(mesh.GetPoints(points));
    Points(points);
    QELTVisualizationNormalsArray* normals = nullptr;
    m_digest.Add(mesh.GetNormals(normals));
    if (normals != nullptr) {
      const float* values = nullptr;
      int count = 0;
      m_digest.Add(normals->GetNormals(values, count));
      m_digest.Add(values, 3 * count);
    }
    QELTVisualizationTessellationArray* tessellation = nullptr;
    QELTVisualizationColor* color = nullptr;
    m_digest.Add(mesh.GetMeshDefinition(tessellation, color));
    Color(color);
    bool solid = false;
    m_digest.Add(mesh.GetSolid(solid));
    if (tessellation == nullptr) return;
    int groups = 0;
    m_digest.Add(tessellation->GetTessellationCount(groups));
    for (int g = 0; g < groups; ++g) {
      QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat format{};
      const int* indices = nullptr;
      int count = 0;
      m_digest.Add(tessellation->GetTessellationData(g, format, indices, count));
      m_digest.Add(indices, count);
    }
  }

  void WireBody(QELTVisualizationWireBody& body) {
    Body(body);
    int wires = 0;
    m_digest.Add(body.GetWireCount(wires));
    for (int i = 0; i < wires; ++i) {
      QELTVisualizationWire* wire = nullptr;
      if (body.GetWire(i, wire) == QELT_S_OK) Wire(*wire);
    }
  }

  void PointBody(QELTVisualizationPointBody& body) {
    Body(body);
    int sets = 0;
    m_digest.Add(body.GetPointSetCount(sets));
    for (int i = 0; i < sets; ++i) {
      QELTVisualizationPoints* set = nullptr;
      if (body.GetPointSet(i, set) != QELT_S_OK) continue;
      Data(*set);
      QELTVisualizationPointsArray* points = nullptr;
      m_digest.Add(set->GetPoints(points));
      Points(points);
      const int* indices = nullptr;
      int count = 0;
      QELTVisualizationColor* color = nullptr;
      QELTVisualizationPoints::QELTVisualizationMarkerStyle style{};
      // For a point set that was given no indices, the first call generates them and stores them
      // in the set. That makes it a write, so such a set must be read once before several threads
      // share it.
      m_digest.Add(set->GetPointData(indices, count, color, style));
      m_digest.Add(set->GetMarkerStyle(style));
      m_digest.Add(indices, count);
      Color(color);
    }
  }

  void PMIBody(QELTVisualizationPMIBody& body) {
    Body(body);
    int wires = 0;
    m_digest.Add(body.GetWireCount(wires));
    for (int i = 0; i < wires; ++i) {
      QELTVisualizationWire* wire = nullptr;
      if (body.GetWire(i, wire) == QELT_S_OK) Wire(*wire);
    }
    int texts = 0;
    // The first text query resolves a framed text into one text per cell and stores the outcome in
    // the body: a body given the single text of FramedBody answers 3. Later queries only read,
    // which is what lets threads share a body that has been resolved.
    m_digest.Add(body.GetTextCount(texts));
    for (int i = 0; i < texts; ++i) {
      QELTVisualizationText* text = nullptr;
      if (body.GetText(i, text) != QELT_S_OK) continue;
      Data(*text);
      QELTString string;
      QELTVisualizationTextProperties* properties = nullptr;
      QELTVisualizationColor* color = nullptr;
      m_digest.Add(text->GetText(string, properties, color));
      m_digest.Add(string);
      Color(color);
      // Placement and font belong to the properties, so a text without them ends here, with its
      // string and color already folded.
      if (properties == nullptr) continue;
      float placement[9];
      m_digest.Add(properties->GetTextProperties(placement, placement + 3, placement + 6));
      m_digest.Add(placement, 9);
      QELTVisualizationFontHandle font;
      m_digest.Add(properties->GetFont(font));
      if (font.IsValid()) Font(font);
    }
  }

  Digest m_digest;
};

// The frame of the worked three-cell example: a closed 30 x 4 rectangle and two
// separators, for a text anchored at (2, 0.5, 0) reading along x.
QELTDefaultVisualizationPMIBody* FramedBody(QELTVisualizationTextProperties* properties) {
  // The separators at x = 10 and x = 20 cut the width of 30 into three cells of 10, one for each
  // of "A", "B" and "C". The anchor at x = 2, y = 0.5 lies in the first cell. The body is returned
  // without a reference; the caller has to hand it to a holder.
  auto* body = new QELTDefaultVisualizationPMIBody();
  body->AddWire(MakePolyline({0, 0, 0, 30, 0, 0, 30, 4, 0, 0, 4, 0}, 2));
  body->AddWire(MakePolyline({10, 0, 0, 10, 4, 0}, 1));
  body->AddWire(MakePolyline({20, 0, 0, 20, 4, 0}, 1));
  body->AddText(MakeText(new QELTDefaultVisualizationText(), Framed({"A", "B", "C"}), properties));
  return body;
}

// A scene with every kind of content, whose attribute set, font, text properties,
// points array, color, PID list and one leaf are each shared by several holders,
// served with a view and a capture by a default exporter.
class SharedScene {
 public:
  // Objects start with no reference and each holder takes its own, so the raw pointers made here
  // need no release once they have been handed over. An object lives as long as its last holder,
  // and the order below gives each one a holder before the constructor ends.
  SharedScene() : m_exporter(&m_document), m_root(new QELTDefaultVisualizationSceneGraphNode()) {
    auto* color = new QELTDefaultVisualizationColor();
    const unsigned short rgb[3] = {10, 20, 30};
    color->SetRGBColor(rgb);
    m_font = new QELTDefaultVisualizationFont();
    m_font->SetFontName(Utf16("Sans"));
    m_font->SetTextHeight(3.5f);
    m_attributes = new QELTDefaultVisualizationAttributes();
    m_attributes->SetColor(color);
    m_attributes->SetHidden(new QELTDefaultVisualizationHidden());
    m_attributes->SetLineType(new QELTDefaultVisualizationLineType());
    m_attributes->SetFont(m_font);
    m_root->SetName(Utf16("Root"));
    m_root->SetAttributes(m_attributes);

    auto* geometry = Named("Geometry");
    m_shared = Named("Shared leaf");
    m_shared->SetAttributes(m_attributes);
    m_shared->SetVisualizationMeshBody(MeshBody(color));
    auto* wires = Named("Wires");
    wires->SetVisualizationWireBody(WireBody());
    auto* points = Named("Points");
    points->SetVisualizationPointBody(PointBody(color));
    geometry->AddChild(m_shared);
    geometry->AddChild(wires);
    geometry->AddChild(points);

    auto* pmi = Named("PMI");
    auto* properties = MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1});
    properties->SetFont(m_font);
    // The three bodies are separate, but their texts hold one properties object, so three
    // resolutions in the first walk work on the same count.
    for (int i = 0; i < 3; ++i) {
      auto* annotation = Named("Annotation");
      annotation->SetAttributes(m_attributes);
      annotation->SetVisualizationPMIBody(FramedBody(properties));
      pmi->AddChild(annotation);
    }
    // The second parent of this leaf; the first is the geometry node. Both hold a reference to it.
    pmi->AddChild(m_shared);
    m_root->AddChild(geometry);
    m_root->AddChild(pmi);

    m_document.SetUnit(QELT_UNIT_MILLIMETER);
    m_exporter.SetSceneRoot(m_root);
    m_pids = new QELTDefaultVisualizationPIDArray();
    m_pids->AddPID(Utf16("PMI-1"));
    m_pids->AddPID(Utf16("PMI-2"));
    m_exporter.SetViews(Views(m_pids));
    m_exporter.SetCaptures(Captures(m_pids));
  }

  QELTVisualizationExporter& Exporter() { return m_exporter; }
  // Serves the objects whose counts the first test compares, through their common counting base.
  // The index is not checked and must lie in 0 to 3; kSharedObjects has to change together with
  // this array.
  const QELTReferenceCount* Shared(int which) const {
    const QELTReferenceCount* objects[] = {m_attributes, m_font, m_shared, m_pids};
    return objects[which];
  }
  static constexpr int kSharedObjects = 4;

 private:
  static QELTDefaultVisualizationSceneGraphNode* Named(const char* name) {
    auto* node = new QELTDefaultVisualizationSceneGraphNode();
    node->SetName(Utf16(name));
    return node;
  }

  static QELTDefaultVisualizationMeshBody* MeshBody(QELTVisualizationColor* color) {
    const float corners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    auto* points = new QELTDefaultVisualizationPointsArray();
    points->SetPoints(corners, 4);
    auto* normals = new QELTDefaultVisualizationNormalsArray();
    normals->SetNormals(up, 4);
    auto* body = new QELTDefaultVisualizationMeshBody();
    body->SetDisplayName(Utf16("plate"));
    for (int f = 0; f < 2; ++f) {
      // Indices are offsets into the float array, three per point, not point numbers. Face 0 gets
      // 0, 3, 6, which are corners 0, 1 and 2; face 1 gets 0, 6, 9, which are corners 0, 2 and 3.
      // Together they cover the unit square, split along its diagonal.
      int triangle[] = {0, 3 + 3 * f, 6 + 3 * f};
      auto* tessellation = new QELTDefaultVisualizationTessellationArray();
      tessellation->AddTessellationData(
          static_cast<QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat>(1), triangle, 3);
      auto* face = new QELTDefaultVisualizationMesh();
      face->SetMeshData(points, normals, tessellation, color, nullptr);
      body->AddFace(face);
    }
    body->AddEdge(MakePolyline({0, 0, 0, 1, 0, 0}, 1));
    return body;
  }

  static QELTDefaultVisualizationWireBody* WireBody() {
    auto* body = new QELTDefaultVisualizationWireBody();
    body->AddWire(MakePolyline({0, 0, 0, 5, 0, 0, 5, 5, 0}, 1));
    body->AddWire(MakePolyline({0, 0, 1, 5, 0, 1}, 2));
    return body;
  }

  static QELTDefaultVisualizationPointBody* PointBody(QELTVisualizationColor* color) {
    const float xyz[] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    auto* points = new QELTDefaultVisualizationPointsArray();
    points->SetPoints(xyz, 3);
    auto* body = new QELTDefaultVisualizationPointBody();
    // Float offsets again: 3 and 6 select the second and third point, (1, 1, 1) and (2, 2, 2), and
    // leave out the first.
    const int chosen[] = {3, 6};
    auto* given = new QELTDefaultVisualizationPoints();
    given->SetPoints(points, chosen, 2, color, nullptr);
    body->AddPointSet(given);
    auto* generated = new QELTDefaultVisualizationPoints();
    // No indices are passed, so this set generates its own at the first query, while the set above
    // returns the ones it was given. Both use the same points array.
    generated->SetPoints(points, nullptr, nullptr);
    body->AddPointSet(generated);
    return body;
  }

  static QELTDefaultVisualizationViewArray* Views(QELTVisualizationPIDArray* pids) {
    const float point[3] = {0, 0, 0}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0};
    auto* view = new QELTDefaultVisualizationView();
    view->SetDisplayName(Utf16("Front"));
    view->SetViewAxis(point, first, second);
    view->SetAnnotationPIDs(pids);
    view->SetEntityID(new QELTDefaultVisualizationEntityID());
    auto* views = new QELTDefaultVisualizationViewArray();
    views->AddView(view);
    return views;
  }

  static QELTDefaultVisualizationCaptureArray* Captures(QELTVisualizationPIDArray* pids) {
    // The clipping plane runs through (0, 0, 1) along x and y, so it is the plane z = 1. The
    // camera reuses the same point and the y direction, which is at right angles to the line from
    // point to target.
    const float point[3] = {0, 0, 1}, first[3] = {1, 0, 0}, second[3] = {0, 1, 0}, target[3] = {0, 0, -1};
    auto* camera = new QELTDefaultVisualizationCamera();
    camera->SetCameraName(Utf16("Iso"));
    camera->SetPerspectiveCamera(45.0f);
    camera->SetOrientation(point, target, second);
    auto* capture = new QELTDefaultVisualizationCapture();
    capture->SetDisplayName(Utf16("Datums"));
    capture->SetIsActive(true);
    capture->SetCamera(camera);
    capture->SetClippingPlane(point, first, second);
    capture->SetAnnotationPIDs(pids);
    // The same list as for the annotations, so this capture holds it twice, besides the view's
    // reference.
    capture->SetBodyPIDs(pids);
    auto* captures = new QELTDefaultVisualizationCaptureArray();
    captures->AddCapture(capture);
    return captures;
  }

  // Must stay declared before the exporter, whose constructor takes its address: members are built
  // in declaration order and destroyed in reverse, so the document outlives the exporter.
  QELTDocument m_document;
  QELTDefaultVisualizationExporter m_exporter;
  QELTDefaultVisualizationSceneGraphNodeHandle m_root;
  // This and the next three pointers own nothing. They stay valid because the scene, the view and
  // the capture hold the objects, so none of these may be detached while the scene is in use.
  QELTDefaultVisualizationAttributes* m_attributes;
  QELTDefaultVisualizationFont* m_font;
  QELTDefaultVisualizationSceneGraphNode* m_shared;
  QELTDefaultVisualizationPIDArray* m_pids;
};

// Runs `read` on kThreads threads at once and returns what each one got.
template <typename Read>
std::vector<std::uint64_t> OnThreads(Read read) {
  // Sized before any thread starts, so the storage never moves and each thread writes an element
  // of its own without a lock.
  std::vector<std::uint64_t> results(kThreads, 0);
  std::vector<std::thread> threads;
  // The index is captured by value because the loop variable changes while threads start. All
  // threads call the same `read` object through a reference, so it must tolerate concurrent calls.
  for (int t = 0; t < kThreads; ++t) threads.emplace_back([&results, &read, t] { results[t] = read(t); });
  // Every thread has to finish before the return: they refer to locals of this function, and
  // joining also makes their results visible here.
  for (std::thread& thread : threads) thread.join();
  return results;
}

TEST(ConcurrentReadersTest, ThreadsReadOneResolvedModelThroughEveryGetter) {
  SharedScene scene;
  // The first walk makes the two first queries that store state: the text resolution
  // and the generated indices.
  const std::uint64_t alone = Reader().Read(scene.Exporter());
  // Shows that the value to compare with is stable. If a second walk still differed from the
  // first, the comparisons with the threads would say nothing, so the test stops here.
  ASSERT_EQ(Reader().Read(scene.Exporter()), alone) << "the first walk left nothing to compute";
  std::uint64_t countsBefore[SharedScene::kSharedObjects];
  // Taken after the walks above, so that any reference the first queries take or give back is
  // already settled.
  for (int i = 0; i < SharedScene::kSharedObjects; ++i) countsBefore[i] = scene.Shared(i)->GetReferenceCount();

  const std::vector<std::uint64_t> seen = OnThreads([&scene](int) {
    std::uint64_t digest = 0;
    // Each round needs a new Reader, since a reused one would add to its old digest and no longer
    // match `alone`. The repeated rounds give the threads more time to overlap; the digest of the
    // last one is returned.
    for (int round = 0; round < 20; ++round) digest = Reader().Read(scene.Exporter());
    return digest;
  });
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], alone) << "thread " << t;
  // A raise or release lost between two threads would leave a count off from where it started.
  for (int i = 0; i < SharedScene::kSharedObjects; ++i)
    EXPECT_EQ(scene.Shared(i)->GetReferenceCount(), countsBefore[i]) << "object " << i;
}

// The first text queries of different bodies may run on different threads, also when
// their framed texts share one text-properties object, whose count each resolution
// raises for its first cell's text.
TEST(ConcurrentReadersTest, DifferentBodiesResolveOnDifferentThreads) {
  // This handle keeps the properties alive after the bodies are gone, so that the count can still
  // be read at the end.
  QELTDefaultVisualizationTextPropertiesHandle properties(MakeProperties({2, 0.5f, 0}, {1, 0, 0}, {0, 0, 1}));
  std::vector<QELTDefaultVisualizationPMIBodyHandle> bodies;
  for (int t = 0; t < kThreads; ++t) bodies.emplace_back(FramedBody(properties));
  // One reference from the handle and one from the single framed text of each body: 1 + 8 = 9.
  ASSERT_EQ(properties->GetReferenceCount(), 1u + kThreads);

  // Each thread queries only its own body and the vector is merely read, so what the threads have
  // in common is the properties object and its count.
  const std::vector<std::uint64_t> counts = OnThreads([&bodies](int t) {
    int count = 0;
    bodies[t]->GetTextCount(count);
    return static_cast<std::uint64_t>(count);
  });
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(counts[t], 3u) << "body " << t;
    EXPECT_EQ(pmitest::ReadText(*bodies[t], 0).properties, static_cast<QELTVisualizationTextProperties*>(properties))
        << "body " << t << ": the first cell keeps the shared properties";
  }
  // Per body, the first cell's text adds a reference and the replaced text gives one up, which
  // leaves 9. If all three cells kept the shared properties, the count would be 1 + 3 * 8 = 25.
  EXPECT_EQ(properties->GetReferenceCount(), 1u + kThreads)
      << "each replaced text gave its reference to its first cell";
  // Destroys the bodies with their texts, which returns eight references and leaves the handle's
  // own.
  bodies.clear();
  EXPECT_EQ(properties->GetReferenceCount(), 1u);
}

}  // namespace
