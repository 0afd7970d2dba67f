#include "GltfScene.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "GltfBuffers.h"
#include "GltfPlacement.h"
#include "GltfTextGeometry.h"
#include "QELTIoConventions.h"
#include "QELTIoStrokedSymbols.h"
#include "QELTIoText.h"
#include "QELTIoVisualization.h"
#include "QELTSceneWalk.h"
#include "QELTVisualizationAttributes.h"
#include "QELTVisualizationCamera.h"
#include "QELTVisualizationCapture.h"
#include "QELTVisualizationCaptureArray.h"
#include "QELTVisualizationColor.h"
#include "QELTVisualizationExporter.h"
#include "QELTVisualizationFont.h"
#include "QELTVisualizationHidden.h"
#include "QELTVisualizationMeshBody.h"
#include "QELTVisualizationPIDArray.h"
#include "QELTVisualizationPMIBody.h"
#include "QELTVisualizationPointBody.h"
#include "QELTVisualizationSceneGraphNode.h"
#include "QELTVisualizationText.h"
#include "QELTVisualizationTextProperties.h"
#include "QELTVisualizationTransform.h"
#include "QELTVisualizationWireBody.h"

namespace qelt_gltf {

namespace {

constexpr double kPi = 3.14159265358979323846;
// The height of a text without a font, as every writer takes it.
constexpr double kDefaultTextHeightMetres = 0.0035;

Vec3 Apply(const Matrix& m, const Vec3& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

Vec3 Minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
bool Normalize(Vec3& a) {
  const double length = Length(a);
  if (!(length > 1e-12) || !std::isfinite(length)) {
    return false;
  }
  for (double& x : a) {
    x /= length;
  }
  return true;
}

// Model (x, y, z) with Z up to glTF (x, z, -y) with Y up.
Vec3 ToYUp(const Vec3& p) { return {p[0], p[2], -p[1]}; }

bool IsIdentity(const Matrix& m) {
  for (int i = 0; i < 16; ++i) {
    if (m[i] != kIdentity[i]) {
      return false;
    }
  }
  return true;
}

tinygltf::Value Triple(const float* v) {
  return tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(double(v[0])), tinygltf::Value(double(v[1])),
                                                tinygltf::Value(double(v[2]))});
}

tinygltf::Value Strings(QELTVisualizationPIDArray* pids) {
  tinygltf::Value::Array list;
  int count = 0;
  if (pids != nullptr) {
    pids->GetPIDCount(count);
  }
  for (int i = 0; i < count; ++i) {
    QELTString pid;
    if (pids->GetPID(i, pid).IsSuccess()) {
      list.emplace_back(qelt_io::ToUtf8(pid));
    }
  }
  return tinygltf::Value(std::move(list));
}

tinygltf::Value Strings(const std::vector<std::string>& strings) {
  tinygltf::Value::Array list;
  list.reserve(strings.size());
  for (const std::string& text : strings) list.emplace_back(text);
  return tinygltf::Value(std::move(list));
}

// Makes v a unit vector; false when it had no direction and became `fallback`.
bool UnitVector(float* v, const float fallback[3]) {
  Vec3 d{v[0], v[1], v[2]};
  const bool usable = Normalize(d);
  if (!usable) {
    d = {fallback[0], fallback[1], fallback[2]};
  }
  for (int i = 0; i < 3; ++i) {
    v[i] = static_cast<float>(d[i]);
  }
  return usable;
}

bool IsFinite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A point that stays within what a consumer can show
// (qelt_io::kLargestShownCoordinate) where the node's placement puts it in
// the model's world.
bool ShowableWhenPlaced(const Matrix& world, const Vec3& p) {
  const Vec3 placed = Apply(world, p);
  for (const double x : placed) {
    if (!(std::fabs(x) <= qelt_io::kLargestShownCoordinate)) return false;
  }
  return true;
}

// Every corner of a mesh's box placed within reach.
bool ShowableWhenPlaced(const Matrix& world, const Box& box) {
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{(corner & 1) ? box.upper[0] : box.lower[0], (corner & 2) ? box.upper[1] : box.lower[1],
                 (corner & 4) ? box.upper[2] : box.lower[2]};
    if (!ShowableWhenPlaced(world, p)) return false;
  }
  return true;
}

// The straight pieces of the lines a node's PMI body and wire body draw, in
// the node's frame: what the texts' symbols may already be stroked with.
std::vector<qelt_io::LinePiece> PmiLinePieces(const QELTVisualizationPMIBody* pmi,
                                              const QELTVisualizationWireBody* wires) {
  std::vector<qelt_io::LinePiece> pieces;
  int count = 0;
  pmi->GetWireCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationWire* wire = nullptr;
    if (pmi->GetWire(i, wire).IsSuccess() && wire != nullptr) qelt_io::AppendLinePieces(*wire, pieces);
  }
  count = 0;
  if (wires != nullptr) wires->GetWireCount(count);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationWire* wire = nullptr;
    if (wires->GetWire(i, wire).IsSuccess() && wire != nullptr) qelt_io::AppendLinePieces(*wire, pieces);
  }
  return pieces;
}

// "drawn" and "drawnOffset" of a text entry whose symbols the body's lines
// already stroke (left out when nothing is stroked).
void AddDrawnText(tinygltf::Value::Object& entry, const std::string& text, const float* anchor,
                  const float* direction, const float* normal, double height,
                  const std::vector<qelt_io::LinePiece>& pieces) {
  const double a[3] = {anchor[0], anchor[1], anchor[2]};
  const double d[3] = {direction[0], direction[1], direction[2]};
  const double n[3] = {normal[0], normal[1], normal[2]};
  const qelt_io::DrawnText drawn = qelt_io::DrawnTextOf(text, a, d, n, height, pieces);
  if (drawn.text != text) {
    entry["drawn"] = tinygltf::Value(drawn.text);
  }
  if (drawn.offset != 0.0) {
    entry["drawnOffset"] = tinygltf::Value(drawn.offset);
  }
}

// The texts of a PMI body after its first text query (framed texts come
// back cell by cell), in the node's frame (`world` places it). A text whose
// anchor is not finite or lies beyond 1e15, in the node's frame or placed,
// or whose height is beyond 1e15, is skipped.
tinygltf::Value::Array PmiTexts(const QELTVisualizationPMIBody* body, const std::vector<qelt_io::LinePiece>& pieces,
                                double defaultHeight, const Matrix& world, Warnings& warnings,
                                const std::string& path) {
  static const float kReading[3] = {1, 0, 0};
  static const float kUp[3] = {0, 0, 1};
  tinygltf::Value::Array texts;
  int count = 0;
  body->GetTextCount(count);
  int unplaced = 0, defaulted = 0;
  double bodyHeight = 0.0;
  struct Placed {
    std::string text;
    float anchor[3], direction[3], normal[3];
  };
  std::vector<Placed> placed;
  for (int i = 0; i < count; ++i) {
    QELTVisualizationText* text = nullptr;
    QELTString string;
    QELTVisualizationTextProperties* properties = nullptr;
    QELTVisualizationColor* colour = nullptr;
    float anchor[3], direction[3], normal[3];
    if (!body->GetText(i, text).IsSuccess() || text == nullptr ||
        !text->GetText(string, properties, colour).IsSuccess() || properties == nullptr ||
        !properties->GetTextProperties(anchor, direction, normal).IsSuccess() || !qelt_io::IsShowablePoint(anchor) ||
        !ShowableWhenPlaced(world, Vec3{anchor[0], anchor[1], anchor[2]})) {
      ++unplaced;
      continue;
    }
    QELTVisualizationFontHandle font;
    float height = 0.0f;
    const bool sized = properties->GetFont(font).IsSuccess() && font->GetTextHeight(height).IsSuccess() &&
                       std::isfinite(height) && height > 0.0f;
    if (sized && !qelt_io::IsShowable(height)) {
      ++unplaced;
      continue;
    }
    const bool readable = UnitVector(direction, kReading);
    const bool facing = UnitVector(normal, kUp);
    defaulted += readable && facing ? 0 : 1;
    tinygltf::Value::Object entry;
    const std::string utf8 = qelt_io::ToUtf8(string);
    entry["text"] = tinygltf::Value(utf8);
    entry["anchor"] = Triple(anchor);
    entry["direction"] = Triple(direction);
    entry["normal"] = Triple(normal);
    if (sized) {
      entry["height"] = tinygltf::Value(double(height));
      bodyHeight = bodyHeight > 0.0 ? bodyHeight : height;
    }
    placed.push_back({utf8, {anchor[0], anchor[1], anchor[2]}, {direction[0], direction[1], direction[2]},
                      {normal[0], normal[1], normal[2]}});
    if (std::optional<Rgba> rgba = ReadColour(colour)) {
      entry["color"] = tinygltf::Value(tinygltf::Value::Array{
          tinygltf::Value(rgba->value[0]), tinygltf::Value(rgba->value[1]), tinygltf::Value(rgba->value[2])});
    }
    texts.emplace_back(std::move(entry));
  }
  // The cells split off a framed text come without a font: they take the
  // height of the body's first text that has one.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    tinygltf::Value::Object& entry = texts[i].Get<tinygltf::Value::Object>();
    if (!texts[i].Has("height") && bodyHeight > 0.0) {
      entry["height"] = tinygltf::Value(bodyHeight);
    }
    const double height = texts[i].Has("height") ? texts[i].Get("height").GetNumberAsDouble() : defaultHeight;
    const Placed& p = placed[i];
    AddDrawnText(entry, p.text, p.anchor, p.direction, p.normal, height, pieces);
  }
  if (unplaced > 0) {
    warnings.Add(
        path, std::to_string(unplaced) + " texts without a finite placement, or placed or sized beyond 1e15, skipped");
  }
  if (defaulted > 0) {
    warnings.Add(path, std::to_string(defaulted) +
                           " texts without a reading direction or normal written reading along +x, facing +z");
  }
  return texts;
}

// What the walk keeps of a model node whose children it is writing.
struct OpenNode {
  int gltfNode;  // receives the children
  bool inPmi;    // the node or an ancestor is the PMI grouping node
  Matrix world;  // the node's frame to model world, as written
};

class SceneWalk : public qelt_io::SceneVisitor {
 public:
  SceneWalk(const QELTGltfWriterOptions& options, double metresPerUnit, tinygltf::Model& model, Warnings& warnings)
      : m_options(options),
        m_defaultTextHeight(kDefaultTextHeightMetres / metresPerUnit),
        m_model(model),
        m_warnings(warnings),
        m_buffers(model),
        m_meshes(model, m_buffers, warnings, options.featureEdges) {}

  bool Walk(QELTVisualizationSceneGraphNode* root, int documentNode, std::string& error) {
    m_documentNode = documentNode;
    return qelt_io::WalkScene(root, *this, error) == qelt_io::WalkEnd::kDone;
  }
  void Cameras(QELTVisualizationCaptureArray* captures, double metresPerUnit, tinygltf::Scene& scene);

  Next Enter(const qelt_io::SceneNode& node) override;
  void ChildUnreadable(const qelt_io::SceneNode& parent, int index) override {
    m_warnings.Add(parent.path, "child " + std::to_string(index) + " cannot be read; skipped");
  }

 private:
  int NewNode(int parent, std::string name) {
    m_model.nodes.emplace_back();
    m_model.nodes.back().name = std::move(name);
    const int index = static_cast<int>(m_model.nodes.size()) - 1;
    if (parent >= 0) {
      m_model.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
    }
    return index;
  }
  void SetMatrix(int node, const Matrix& matrix) {
    if (!IsIdentity(matrix)) {
      m_model.nodes[static_cast<std::size_t>(node)].matrix.assign(matrix.begin(), matrix.end());
    }
  }
  int PlaceNode(const qelt_io::SceneNode& node, const Placement& placement, int parent);
  void Bodies(const qelt_io::SceneNode& node, const Matrix& world, int gltfNode, tinygltf::Value::Object& extras);
  // Grows the world box by `box`, in the frame `world` places.
  void GrowWorldBounds(const Box& box, const Matrix& world);
  void TextGeometry(const qelt_io::SceneNode& entered, const Matrix& world, int gltfNode, int mesh,
                    const tinygltf::Value::Array& texts);

  const QELTGltfWriterOptions& m_options;
  double m_defaultTextHeight;  // in document units, for texts without a font
  tinygltf::Model& m_model;
  Warnings& m_warnings;
  GltfBuffers m_buffers;
  GltfMeshes m_meshes;
  int m_documentNode = -1;
  std::vector<OpenNode> m_open;  // by depth: the ancestors of the node entered
  Box m_world;  // what the scene draws, in model world coordinates
};

// The glTF node (or two, for a sheared placement) of a model node under
// `parent`; returns the one that takes the model node's content.
int SceneWalk::PlaceNode(const qelt_io::SceneNode& node, const Placement& placement, int parent) {
  int gltfNode = NewNode(parent, node.name);
  SetMatrix(gltfNode, placement.outer);
  if (placement.split) {
    // Sheared: this node holds translation, rotation and scale, a child of
    // the same name the rest of the rotation and the model node's content.
    tinygltf::Value::Object marker;
    marker["qelt"] = tinygltf::Value(std::string("placement"));
    m_model.nodes[static_cast<std::size_t>(gltfNode)].extras = tinygltf::Value(std::move(marker));
    gltfNode = NewNode(gltfNode, node.name);
    SetMatrix(gltfNode, placement.inner);
  }
  return gltfNode;
}

qelt_io::SceneVisitor::Next SceneWalk::Enter(const qelt_io::SceneNode& node) {
  m_open.resize(static_cast<std::size_t>(node.depth));
  if (node.ownHidden && !m_options.keepHidden) {
    return Next::kSkipChildren;
  }
  Placement placement;
  if (node.hasTransform) {
    placement = PlaceTransform(node.matrix, node.translation);
  }
  if (!placement.valid) {
    m_warnings.Add(node.path, placement.why + "; the node and everything below it skipped");
    return Next::kSkipChildren;
  }
  const OpenNode* parent = m_open.empty() ? nullptr : &m_open.back();
  const Matrix world = Multiply(parent != nullptr ? parent->world : kIdentity, placement.local);
  const int gltfNode = PlaceNode(node, placement, parent != nullptr ? parent->gltfNode : m_documentNode);
  QELTString name;
  node.node->GetName(name);
  const bool inPmi =
      (parent != nullptr && parent->inPmi) || name.equals(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  int childCount = 0;
  node.node->GetChildCount(childCount);
  tinygltf::Value::Object extras;
  if (node.ownHidden) {
    extras["hidden"] = tinygltf::Value(true);
  }
  if (childCount > 0 && inPmi) {
    extras["qelt"] = tinygltf::Value(std::string("pmiGroup"));
  }
  Bodies(node, world, gltfNode, extras);
  if (!extras.empty()) {
    m_model.nodes[static_cast<std::size_t>(gltfNode)].extras = tinygltf::Value(std::move(extras));
  }
  m_open.push_back({gltfNode, inPmi, world});
  return Next::kChildren;
}

void SceneWalk::GrowWorldBounds(const Box& box, const Matrix& world) {
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 p{(corner & 1) ? box.upper[0] : box.lower[0], (corner & 2) ? box.upper[1] : box.lower[1],
                 (corner & 4) ? box.upper[2] : box.lower[2]};
    m_world.Add(Apply(world, p).data());
  }
}

// The node's texts as lines below it, in the colour of its own lines where a
// text has none; characters without a glyph are named in one warning.
void SceneWalk::TextGeometry(const qelt_io::SceneNode& entered, const Matrix& world, int gltfNode, int mesh,
                             const tinygltf::Value::Array& texts) {
  int lineMaterial = -1;
  if (mesh >= 0) {
    for (const tinygltf::Primitive& primitive : m_model.meshes[static_cast<std::size_t>(mesh)].primitives) {
      if (primitive.mode == TINYGLTF_MODE_LINE && lineMaterial < 0) lineMaterial = primitive.material;
    }
  }
  std::vector<std::uint32_t> missing;
  const int lines = AddTextGeometryNode(m_model, m_buffers, gltfNode, entered.name,
                                        TextsOfExtras(texts, m_defaultTextHeight), lineMaterial, missing);
  if (lines >= 0) {
    const tinygltf::Mesh& drawn = m_model.meshes[static_cast<std::size_t>(m_model.nodes[lines].mesh)];
    for (const tinygltf::Primitive& primitive : drawn.primitives) {
      const tinygltf::Accessor& points = m_model.accessors[static_cast<std::size_t>(primitive.attributes.at("POSITION"))];
      Box box;
      box.Add(points.minValues.data());
      box.Add(points.maxValues.data());
      GrowWorldBounds(box, world);
    }
  }
  if (!missing.empty()) {
    std::string codes;
    for (std::size_t i = 0; i < missing.size() && i < 8; ++i) codes += qelt_io::Format(" U+%04X", missing[i]);
    m_warnings.Add(entered.path, std::to_string(missing.size()) +
                                     " characters without a glyph left as gaps in the text geometry:" + codes +
                                     (missing.size() > 8 ? " ..." : ""));
  }
}

// Everything the node's bodies draw is one glTF mesh on the node; a PMI
// body's PID and texts go in the node's extras.
void SceneWalk::Bodies(const qelt_io::SceneNode& entered, const Matrix& world, int gltfNode,
                       tinygltf::Value::Object& extras) {
  QELTVisualizationSceneGraphNode* node = entered.node;
  QELTVisualizationMeshBody* meshBody = nullptr;
  QELTVisualizationWireBody* wireBody = nullptr;
  QELTVisualizationPointBody* pointBody = nullptr;
  QELTVisualizationPMIBody* pmiBody = nullptr;
  NodeBodies bodies;
  if (node->GetVisualizationMeshBody(meshBody).IsSuccess()) bodies.mesh = meshBody;
  if (node->GetVisualizationWireBody(wireBody).IsSuccess()) bodies.wire = wireBody;
  if (node->GetVisualizationPointBody(pointBody).IsSuccess()) bodies.points = pointBody;
  if (node->GetVisualizationPMIBody(pmiBody).IsSuccess()) bodies.pmi = pmiBody;
  if (bodies.mesh == nullptr && bodies.wire == nullptr && bodies.points == nullptr && bodies.pmi == nullptr) {
    return;
  }
  int mesh = m_meshes.NodeMesh(bodies, entered.colour, entered.path);
  if (mesh >= 0 && !ShowableWhenPlaced(world, m_meshes.Bounds(mesh))) {
    m_warnings.Add(entered.path, "geometry its placement puts beyond 1e15 skipped");
    mesh = -1;
  }
  if (mesh >= 0) {
    m_model.nodes[static_cast<std::size_t>(gltfNode)].mesh = mesh;
    GrowWorldBounds(m_meshes.Bounds(mesh), world);
  }
  if (pmiBody != nullptr) {
    QELTString pid, name;
    pmiBody->GetPID(pid);
    pmiBody->GetDisplayName(name);
    extras["qelt"] = tinygltf::Value(std::string("pmi"));
    extras["pid"] = tinygltf::Value(qelt_io::ToUtf8(pid));
    extras["name"] = tinygltf::Value(qelt_io::ToUtf8(name));
    const std::vector<std::string>* applied =
        m_options.pmiAppliesTo ? m_options.pmiAppliesTo(qelt_io::ToUtf8(pid)) : nullptr;
    if (applied && !applied->empty()) extras["appliesTo"] = Strings(*applied);
    tinygltf::Value::Array texts =
        PmiTexts(pmiBody, PmiLinePieces(pmiBody, bodies.wire), m_defaultTextHeight, world, m_warnings, entered.path);
    if (!texts.empty()) {
      if (m_options.textGeometry) TextGeometry(entered, world, gltfNode, mesh, texts);
      extras["texts"] = tinygltf::Value(std::move(texts));
    }
  }
}

std::string CaptureName(QELTVisualizationCapture* capture, QELTVisualizationCamera* camera, int index) {
  QELTString name;
  if (capture->GetDisplayName(name).IsSuccess() && name.length() > 0) {
    return qelt_io::ToUtf8(name);
  }
  if (camera->GetCameraName(name).IsSuccess() && name.length() > 0) {
    return qelt_io::ToUtf8(name);
  }
  return "Capture " + std::to_string(index + 1);
}

// The capture's clipping plane as `section: {point, normal}` in the glTF
// world (metres, Y up); the normal is the cross product of the plane's two
// directions. Left out when the capture has none or it spans no plane.
void AddSectionPlane(QELTVisualizationCapture* capture, double metresPerUnit, tinygltf::Value::Object& extras) {
  float point[3], first[3], second[3];
  if (!capture->GetClippingPlane(point, first, second).IsSuccess() || !IsFinite3(point) || !IsFinite3(first) ||
      !IsFinite3(second)) {
    return;
  }
  Vec3 normal = ToYUp(Cross({first[0], first[1], first[2]}, {second[0], second[1], second[2]}));
  if (!Normalize(normal)) {
    return;
  }
  Vec3 at = ToYUp({point[0], point[1], point[2]});
  for (double& x : at) {
    x *= metresPerUnit;
  }
  auto triple = [](const Vec3& v) {
    return tinygltf::Value(tinygltf::Value::Array{tinygltf::Value(v[0]), tinygltf::Value(v[1]), tinygltf::Value(v[2])});
  };
  tinygltf::Value::Object section;
  section["point"] = triple(at);
  section["normal"] = triple(normal);
  extras["section"] = tinygltf::Value(std::move(section));
}

// Coordinates near the float limit, placed and scaled, can leave that range;
// the clipping range must stay a finite number in the file.
constexpr double kFar = 1e30;

// A sphere around what the scene draws, in glTF world coordinates (metres,
// Y up): it sets the cameras' clipping range.
struct Extent {
  Vec3 centre{0, 0, 0};
  double radius = 1.0;
};

Extent ExtentOf(const Box& world, double metresPerUnit) {
  Extent extent;
  extent.radius = metresPerUnit;
  if (!world.IsEmpty()) {
    const Vec3 lower = ToYUp({world.lower[0], world.lower[1], world.lower[2]});
    const Vec3 upper = ToYUp({world.upper[0], world.upper[1], world.upper[2]});
    for (int i = 0; i < 3; ++i) {
      extent.centre[i] = (lower[i] + upper[i]) / 2 * metresPerUnit;
    }
    extent.radius = std::max(Length(Minus(upper, lower)) / 2 * metresPerUnit, 1e-6);
  }
  if (!(extent.radius < kFar)) {
    extent.radius = kFar;
  }
  return extent;
}

// Where a camera stands and which way it looks, in glTF world coordinates;
// glTF cameras look along their local -Z (`back` points away from the target).
struct CameraFrame {
  Vec3 eye, back, right, up;
};

// The frame of a camera; false with the reason when it has none glTF can hold.
bool ReadCameraFrame(QELTVisualizationCamera* camera, double metresPerUnit, CameraFrame& frame, std::string& why) {
  float first[3], second[3], up[3];
  if (!camera->GetOrientation(first, second, up).IsSuccess() || !IsFinite3(first) || !IsFinite3(second) ||
      !IsFinite3(up)) {
    why = "camera without a finite orientation or projection skipped";
    return false;
  }
  if (!qelt_io::IsShowablePoint(first) || !qelt_io::IsShowablePoint(second)) {
    why = "camera whose eye or target lies beyond 1e15 skipped";
    return false;
  }
  frame.eye = ToYUp({first[0], first[1], first[2]});
  Vec3 target = ToYUp({second[0], second[1], second[2]});
  for (int k = 0; k < 3; ++k) {
    frame.eye[k] *= metresPerUnit;
    target[k] *= metresPerUnit;
  }
  frame.back = Minus(frame.eye, target);
  frame.right = Cross(ToYUp({up[0], up[1], up[2]}), frame.back);
  if (!Normalize(frame.back) || !Normalize(frame.right)) {
    why = "camera whose eye, target and up do not span a view skipped";
    return false;
  }
  frame.up = Cross(frame.back, frame.right);
  return true;
}

// The camera's projection with a clipping range that holds the scene; false
// with the reason when glTF cannot hold it.
bool ReadProjection(QELTVisualizationCamera* camera, const CameraFrame& frame, const Extent& extent,
                    double metresPerUnit, tinygltf::Camera& gltfCamera, std::string& why) {
  QELTVisualizationCamera::QELTVisualizationCameraType type{};
  if (!camera->GetCameraType(type).IsSuccess()) {
    why = "camera without a finite orientation or projection skipped";
    return false;
  }
  const double distance = std::min(Length(Minus(frame.eye, extent.centre)), kFar);
  const double far = std::min(distance + 2.0 * extent.radius, 2 * kFar);
  if (type == QELTVisualizationCamera::VIZ_CAMERA_PERSPECTIVE) {
    float angle = 0.0f;
    camera->GetPerspectiveViewAngle(angle);
    if (!(angle > 0.0f && angle < 180.0f)) {
      why = "perspective view angle outside (0, 180) degrees skipped";
      return false;
    }
    gltfCamera.type = "perspective";
    gltfCamera.perspective.yfov = angle * kPi / 180.0;
    gltfCamera.perspective.zfar = far;
    gltfCamera.perspective.znear =
        std::max(far * 1e-4, distance > 2 * extent.radius ? distance - 2 * extent.radius : 0.0);
    // A far camera before a small model: both ends round to one double.
    if (!(gltfCamera.perspective.znear < far)) gltfCamera.perspective.znear = far * 1e-4;
    gltfCamera.perspective.aspectRatio = 0.0;  // the viewport's
    return true;
  }
  float window = 0.0f;
  camera->GetOrthographicZoomFactor(window);
  const double half = (qelt_io::IsShowable(window) && window > 0.0f) ? window / 2.0 * metresPerUnit : extent.radius;
  gltfCamera.type = "orthographic";
  gltfCamera.orthographic.xmag = half;
  gltfCamera.orthographic.ymag = half;
  gltfCamera.orthographic.znear = 0.0;
  gltfCamera.orthographic.zfar = far;
  return true;
}

// What the capture says besides its camera: PID, flags, the PIDs it shows,
// its section plane.
tinygltf::Value::Object CaptureExtras(QELTVisualizationCapture* capture, double metresPerUnit) {
  tinygltf::Value::Object extras;
  extras["qelt"] = tinygltf::Value(std::string("capture"));
  QELTString pid;
  if (capture->GetPID(pid).IsSuccess()) {
    extras["pid"] = tinygltf::Value(qelt_io::ToUtf8(pid));
  }
  bool flag = false;
  if (capture->GetIsActive(flag).IsSuccess()) {
    extras["active"] = tinygltf::Value(flag);
  }
  if (capture->GetIsHidden(flag).IsSuccess() && flag) {
    extras["hidden"] = tinygltf::Value(true);
  }
  QELTVisualizationPIDArray* pids = nullptr;
  if (capture->GetAnnotationPIDs(pids).IsSuccess() && Strings(pids).ArrayLen() > 0) {
    extras["annotationPIDs"] = Strings(pids);
  }
  if (capture->GetBodyPIDs(pids).IsSuccess() && Strings(pids).ArrayLen() > 0) {
    extras["bodyPIDs"] = Strings(pids);
  }
  AddSectionPlane(capture, metresPerUnit, extras);
  return extras;
}

void SceneWalk::Cameras(QELTVisualizationCaptureArray* captures, double metresPerUnit, tinygltf::Scene& scene) {
  int count = 0;
  if (captures != nullptr) {
    captures->GetCaptureCount(count);
  }
  const Extent extent = ExtentOf(m_world, metresPerUnit);
  for (int i = 0; i < count; ++i) {
    QELTVisualizationCapture* capture = nullptr;
    QELTVisualizationCamera* camera = nullptr;
    if (!captures->GetCapture(i, capture).IsSuccess() || capture == nullptr ||
        !capture->GetCamera(camera).IsSuccess() || camera == nullptr) {
      continue;
    }
    const std::string name = CaptureName(capture, camera, i);
    CameraFrame frame;
    tinygltf::Camera gltfCamera;
    gltfCamera.name = name;
    std::string why;
    if (!ReadCameraFrame(camera, metresPerUnit, frame, why) ||
        !ReadProjection(camera, frame, extent, metresPerUnit, gltfCamera, why)) {
      m_warnings.Add("capture " + name, why);
      continue;
    }
    m_model.cameras.push_back(gltfCamera);
    const int node = NewNode(-1, name);
    tinygltf::Node& cameraNode = m_model.nodes[static_cast<std::size_t>(node)];
    cameraNode.camera = static_cast<int>(m_model.cameras.size()) - 1;
    cameraNode.matrix = {frame.right[0], frame.right[1], frame.right[2], 0, frame.up[0],   frame.up[1],
                         frame.up[2],    0,              frame.back[0],  frame.back[1], frame.back[2], 0,
                         frame.eye[0],   frame.eye[1],   frame.eye[2],   1};
    cameraNode.extras = tinygltf::Value(CaptureExtras(capture, metresPerUnit));
    scene.nodes.push_back(node);
  }
}

}  // namespace

bool BuildScene(QELTVisualizationExporter& exporter, const QELTGltfWriterOptions& options, tinygltf::Model& model,
                Warnings& warnings, std::string& error) {
  QELTVisualizationSceneGraphNode* root = nullptr;
  if (!exporter.GetSceneRoot(root).IsSuccess() || root == nullptr) {
    error = "the document's visualization has no scene root";
    return false;
  }
  QELTUnit unit = QELT_UNIT_NONE;
  exporter.GetVisualizationUnit(unit);
  const double perUnit = qelt_io::MetresPerUnit(unit);
  const double metresPerUnit = perUnit > 0.0 ? perUnit : 1.0;

  model.asset.version = "2.0";
  model.asset.generator = "QELTGltfWriter";
  tinygltf::Scene scene;
  SceneWalk walk(options, metresPerUnit, model, warnings);
  // The document node turns document units into metres and Z up into Y up.
  model.nodes.emplace_back();
  tinygltf::Node& document = model.nodes.back();
  document.name = "Document";
  const double s = metresPerUnit;
  document.matrix = {s, 0, 0, 0, 0, 0, -s, 0, 0, s, 0, 0, 0, 0, 0, 1};
  tinygltf::Value::Object documentExtras;
  documentExtras["qelt"] = tinygltf::Value(std::string("document"));
  documentExtras["unit"] = tinygltf::Value(std::string(qelt_io::UnitName(unit)));
  documentExtras["metresPerUnit"] = tinygltf::Value(metresPerUnit);
  document.extras = tinygltf::Value(std::move(documentExtras));
  scene.nodes.push_back(0);
  if (!walk.Walk(root, 0, error)) {
    return false;
  }
  QELTVisualizationCaptureArray* captures = nullptr;
  exporter.GetCaptures(captures);
  walk.Cameras(captures, metresPerUnit, scene);
  // tinygltf writes a node without any property as null, which glTF refuses:
  // a model node with no name, nothing to draw and nothing below it is
  // marked instead.
  for (tinygltf::Node& node : model.nodes) {
    if (node.name.empty() && node.mesh < 0 && node.camera < 0 && node.children.empty() && node.matrix.empty() &&
        !node.extras.IsObject()) {
      tinygltf::Value::Object empty;
      empty["qelt"] = tinygltf::Value(std::string("empty"));
      node.extras = tinygltf::Value(std::move(empty));
    }
  }
  scene.name = "Scene";
  model.scenes.push_back(std::move(scene));
  model.defaultScene = 0;
  if (model.buffers.size() == 1 && model.buffers[0].data.empty()) {
    model.buffers.clear();  // a model with nothing to draw needs no buffer
  }
  return true;
}

}  // namespace qelt_gltf
