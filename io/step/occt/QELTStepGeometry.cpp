// The geometry of a STEP file: the assembly tree as instance nodes, and per
// prototype one mesh body (faces and their edges) and one wire body (free
// edges), shared by all instances of that prototype.

#include <algorithm>
#include <cstdint>
#include <map>
#include <cmath>
#include <memory>
#include <vector>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Polygon3D.hxx>
#include <Precision.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_Color.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <RWMesh_FaceIterator.hxx>
#include <TColStd_HSequenceOfExtendedString.hxx>
#include <TDF_LabelMap.hxx>
#include <TDF_LabelSequence.hxx>
#include <StdPrs_ToolTriangulatedShape.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "QELTDefaultVisualizationAttributes.h"
#include "QELTDefaultVisualizationHidden.h"
#include "QELTDefaultVisualizationLineDefinitionArray.h"
#include "QELTDefaultVisualizationMesh.h"
#include "QELTDefaultVisualizationNormalsArray.h"
#include "QELTDefaultVisualizationPointsArray.h"
#include "QELTDefaultVisualizationPolyline.h"
#include "QELTDefaultVisualizationTessellationArray.h"
#include "QELTDefaultVisualizationTransform.h"
#include "QELTIoConventions.h"
#include "QELTModelFill.h"
#include "QELTStepInternal.h"
#include "bridge/QELTStepPresentationFill.h"

namespace qelt_step {
namespace {

const auto kTriangleList =
    QELTVisualizationTessellationArray::QELTVisualizationTessellationFormat(qelt_io::kTessellationTriangleList);
const auto kOpenPolyline =
    QELTVisualizationLineDefinitionArray::QELTVisualizationLineFormat(qelt_io::kLineOpenPolyline);

// The shape of a prototype in its own frame.
TopoDS_Shape PrototypeShape(const ReadSession& session, const TDF_Label& label) {
  TopoDS_Shape shape = session.shapeTool->GetShape(label);
  if (!shape.IsNull()) shape.Location(TopLoc_Location());
  return shape;
}

// ---- prototypes and meshing ------------------------------------------------

// Every simple-shape label reached from the free shapes through assembly
// components, each once, in the order first met. Walks with an explicit
// stack, so deep assemblies cannot exhaust the call stack.
std::vector<TDF_Label> CollectPrototypes(const ReadSession& session) {
  TDF_LabelSequence free;
  session.shapeTool->GetFreeShapes(free);
  std::vector<TDF_Label> pending;
  for (int i = free.Length(); i >= 1; --i) pending.push_back(free.Value(i));
  std::vector<TDF_Label> prototypes;
  TDF_LabelMap seen;
  while (!pending.empty()) {
    TDF_Label label = pending.back();
    pending.pop_back();
    if (!seen.Add(label)) continue;
    if (!XCAFDoc_ShapeTool::IsAssembly(label)) {
      prototypes.push_back(label);
      continue;
    }
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(label, components, false);
    for (int i = components.Length(); i >= 1; --i) {
      TDF_Label referred;
      if (XCAFDoc_ShapeTool::GetReferredShape(components.Value(i), referred)) pending.push_back(referred);
    }
  }
  return prototypes;
}

double BoxDiagonal(const TopoDS_Shape& shape) {
  Bnd_Box box;
  BRepBndLib::Add(shape, box, false);
  if (box.IsVoid()) return 0.0;
  return std::sqrt(box.SquareExtent());
}

// Vertex normals from the surfaces, stored with each face's triangulation:
// part of meshing, so that filling the model only copies them.
void ComputeNormals(const TopoDS_Shape& shape) {
  for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Current());
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
    if (!triangulation.IsNull() && !triangulation->HasNormals()) {
      StdPrs_ToolTriangulatedShape::ComputeNormals(face, triangulation);
    }
  }
}

}  // namespace

MeshPlan PlanMeshing(ReadSession& session) {
  MeshPlan plan;
  session.prototypes = CollectPrototypes(session);
  for (const TDF_Label& label : session.prototypes) {
    const TopoDS_Shape shape = PrototypeShape(session, label);
    if (shape.IsNull()) continue;
    // An empty part (the box of its nothing is a point widened by the
    // tolerance) has nothing to mesh, and the mesher refuses its deflection.
    const double deflection = session.options.relativeDeflection * BoxDiagonal(shape);
    if (deflection < Precision::Confusion()) continue;
    plan.parts.push_back({shape, deflection, session.options.angularDeflection, session.options.parallelMeshing});
    session.deflections.Bind(label, deflection);
  }
  return plan;
}

void Mesh(const MeshPlan& plan, std::atomic<std::size_t>& partsMeshed, const QELTProgress* progress) {
  const double partCount = static_cast<double>(plan.parts.size());
  for (const PartMeshing& part : plan.parts) {
    if (progress) progress->Report("meshing", static_cast<double>(partsMeshed.load()) / partCount);
    IMeshTools_Parameters parameters;
    parameters.Deflection = part.deflection;
    parameters.Angle = part.angle;
    parameters.DeflectionInterior = parameters.Deflection;
    parameters.AngleInterior = parameters.Angle;
    parameters.MinSize = IMeshTools_Parameters::RelMinSize() * parameters.Deflection;
    parameters.InParallel = part.inParallel;
    BRepMesh_IncrementalMesh mesher(part.shape, parameters);
    ComputeNormals(part.shape);
    ++partsMeshed;
  }
}

void MeshPrototypes(ReadSession& session) {
  std::atomic<std::size_t> partsMeshed{0};
  Mesh(PlanMeshing(session), partsMeshed, &session.options.progress);
}

namespace {

// ---- faces -----------------------------------------------------------------

// The faces of a part share one colour object per distinct colour.
using FaceColors = std::map<std::uint32_t, QELTDefaultVisualizationColorHandle>;

QELTDefaultVisualizationColorHandle FaceColor(const RWMesh_FaceIterator& face, FaceColors& colors) {
  if (!face.HasFaceColor()) return QELTDefaultVisualizationColorHandle();
  const Quantity_ColorRGBA& rgba = face.FaceColor();
  const Quantity_Color& rgb = rgba.GetRGB();
  const int red = qelt_io::LinearToSrgb8(rgb.Red());
  const int green = qelt_io::LinearToSrgb8(rgb.Green());
  const int blue = qelt_io::LinearToSrgb8(rgb.Blue());
  const int alpha = static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, rgba.Alpha())) * 255.0f));
  const std::uint32_t key = (static_cast<std::uint32_t>(red) << 24) | (static_cast<std::uint32_t>(green) << 16) |
                            (static_cast<std::uint32_t>(blue) << 8) | static_cast<std::uint32_t>(alpha);
  QELTDefaultVisualizationColorHandle& color = colors[key];
  if (!color.IsValid()) {
    color = NewSrgbColor(red, green, blue);
    qelt_io::Require(color->SetAlpha(static_cast<unsigned short>(alpha)), "a face colour's alpha");
  }
  return color;
}

// Points and normals of the face's triangulation, node i at entry i - 1, so
// the triangulation's own node numbers (and those of the polygons of its
// edges) turn into coordinate offsets as 3 * (n - 1).
void FaceNodes(const RWMesh_FaceIterator& face, std::vector<float>& points, std::vector<float>& normals) {
  const int count = face.NbNodes();
  points.resize(3 * static_cast<std::size_t>(count));
  normals.resize(3 * static_cast<std::size_t>(count));
  for (int node = 1; node <= count; ++node) {
    const gp_Pnt p = face.NodeTransformed(node);
    const gp_Dir n = face.NormalTransformed(node);
    float* point = &points[3 * static_cast<std::size_t>(node - 1)];
    float* normal = &normals[3 * static_cast<std::size_t>(node - 1)];
    point[0] = static_cast<float>(p.X());
    point[1] = static_cast<float>(p.Y());
    point[2] = static_cast<float>(p.Z());
    normal[0] = static_cast<float>(n.X());
    normal[1] = static_cast<float>(n.Y());
    normal[2] = static_cast<float>(n.Z());
  }
}

// One triangle-list group of the face's triangles, in the face's orientation.
QELTDefaultVisualizationTessellationArrayHandle FaceTriangles(const RWMesh_FaceIterator& face) {
  auto indices = std::make_unique<QELTDynamicArray<int>>();
  const int triangles = face.NbTriangles();
  if (!indices->Reserve(3 * triangles)) return QELTDefaultVisualizationTessellationArrayHandle();
  for (int element = face.ElemLower(); element <= face.ElemUpper(); ++element) {
    const Poly_Triangle triangle = face.TriangleOriented(element);
    for (int corner = 1; corner <= 3; ++corner) indices->Add(3 * (triangle.Value(corner) - 1));
  }
  QELTDefaultVisualizationTessellationArrayHandle groups(new QELTDefaultVisualizationTessellationArray);
  if (!groups->AddTessellationData(kTriangleList, indices.get()).IsSuccess()) {
    return QELTDefaultVisualizationTessellationArrayHandle();
  }
  indices.release();  // the tessellation array holds it now
  return groups;
}

// The points arrays of a part's faces, by face, for the edges to share.
using FacePoints = NCollection_DataMap<TopoDS_Shape, QELTVisualizationPointsArray*, TopTools_ShapeMapHasher>;

void AddFaces(ReadSession& session, const TDF_Label& label, PartBodies& part, FacePoints& facePoints) {
  std::vector<float> points;
  std::vector<float> normals;
  FaceColors colors;
  for (RWMesh_FaceIterator face(label, TopLoc_Location(), true); face.More(); face.Next()) {
    if (face.IsEmptyMesh()) continue;
    FaceNodes(face, points, normals);
    QELTDefaultVisualizationPointsArrayHandle pointArray(new QELTDefaultVisualizationPointsArray);
    QELTDefaultVisualizationNormalsArrayHandle normalArray(new QELTDefaultVisualizationNormalsArray);
    QELTDefaultVisualizationTessellationArrayHandle groups = FaceTriangles(face);
    const int count = face.NbNodes();
    if (!groups.IsValid() || !pointArray->SetPoints(points.data(), count).IsSuccess() ||
        !normalArray->SetNormals(normals.data(), count).IsSuccess()) {
      session.Warn("a face of " + LabelName(label) + " could not be stored: skipped");
      continue;
    }
    QELTDefaultVisualizationMeshHandle mesh(new QELTDefaultVisualizationMesh);
    qelt_io::Require(mesh->SetMeshData(pointArray, normalArray, groups, FaceColor(face, colors),
                                       NewEntityID(session.ShapeEntityNumber(face.Face()))),
                     "a face of " + LabelName(label));
    if (!part.mesh.IsValid()) part.mesh = new QELTDefaultVisualizationMeshBody;
    qelt_io::Require(part.mesh->AddFace(mesh), "a face of " + LabelName(label));
    facePoints.Bind(face.Face(), static_cast<QELTDefaultVisualizationPointsArray*>(pointArray));
    ++part.faceCount;
  }
}

// ---- edges -----------------------------------------------------------------

QELTDefaultVisualizationPolylineHandle NewPolyline(QELTVisualizationPointsArray* points,
                                                   const std::vector<int>& offsets, int entityNumber) {
  QELTDefaultVisualizationLineDefinitionArrayHandle line(new QELTDefaultVisualizationLineDefinitionArray);
  qelt_io::Require(line->SetLineDefinitionData(kOpenPolyline, offsets.data(), static_cast<int>(offsets.size())),
                   "the points of an edge");
  QELTDefaultVisualizationPolylineHandle polyline(new QELTDefaultVisualizationPolyline);
  qelt_io::Require(polyline->SetPolylineData(points, line, nullptr, NewEntityID(entityNumber)), "an edge");
  return polyline;
}

// The edge drawn on the triangulation of one adjacent face, sharing that
// face's points; null when no adjacent face carries a polygon of it.
QELTDefaultVisualizationPolylineHandle EdgeOnFace(const ReadSession& session, const TopoDS_Edge& edge,
                                                  const TopTools_ListOfShape& faces, const FacePoints& facePoints) {
  for (TopTools_ListIteratorOfListOfShape it(faces); it.More(); it.Next()) {
    const TopoDS_Face& face = TopoDS::Face(it.Value());
    QELTVisualizationPointsArray* const* points = facePoints.Seek(face);
    if (!points) continue;
    TopLoc_Location location;
    const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
    if (triangulation.IsNull()) continue;
    const Handle(Poly_PolygonOnTriangulation) polygon =
        BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
    if (polygon.IsNull() || polygon->NbNodes() < 2) continue;
    std::vector<int> offsets(static_cast<std::size_t>(polygon->NbNodes()));
    for (int i = 1; i <= polygon->NbNodes(); ++i) offsets[static_cast<std::size_t>(i - 1)] = 3 * (polygon->Node(i) - 1);
    return NewPolyline(*points, offsets, session.ShapeEntityNumber(edge));
  }
  return QELTDefaultVisualizationPolylineHandle();
}

bool IsSeam(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces) {
  for (TopTools_ListIteratorOfListOfShape it(faces); it.More(); it.Next()) {
    if (BRep_Tool::IsClosed(edge, TopoDS::Face(it.Value()))) return true;
  }
  return false;
}

// A free edge as a polyline with its own points: its 3D polygon when the
// mesher made one, otherwise the curve sampled to the part's deflection.
QELTDefaultVisualizationPolylineHandle FreeEdge(const ReadSession& session, const TopoDS_Edge& edge,
                                                double deflection) {
  std::vector<float> xyz;
  TopLoc_Location location;
  const Handle(Poly_Polygon3D) polygon = BRep_Tool::Polygon3D(edge, location);
  if (!polygon.IsNull() && polygon->NbNodes() >= 2) {
    const gp_Trsf& placement = location.Transformation();
    for (int i = 1; i <= polygon->NbNodes(); ++i) {
      const gp_Pnt p = polygon->Nodes().Value(i).Transformed(placement);
      xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    }
  } else if (BRep_Tool::IsGeometric(edge)) {
    BRepAdaptor_Curve curve(edge);
    GCPnts_TangentialDeflection samples(curve, session.options.angularDeflection, deflection);
    for (int i = 1; i <= samples.NbPoints(); ++i) {
      const gp_Pnt p = samples.Value(i);
      xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())});
    }
  }
  const int count = static_cast<int>(xyz.size() / 3);
  if (count < 2) return QELTDefaultVisualizationPolylineHandle();
  QELTDefaultVisualizationPointsArrayHandle points(new QELTDefaultVisualizationPointsArray);
  qelt_io::Require(points->SetPoints(xyz.data(), count), "the points of an edge");
  std::vector<int> offsets(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) offsets[static_cast<std::size_t>(i)] = 3 * i;
  return NewPolyline(points, offsets, session.ShapeEntityNumber(edge));
}

void AddEdges(ReadSession& session, const TDF_Label& label, PartBodies& part, const FacePoints& facePoints) {
  const TopoDS_Shape shape = PrototypeShape(session, label);
  TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
  const double* deflection = session.deflections.Seek(label);
  for (int i = 1; i <= edgeFaces.Extent(); ++i) {
    const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
    const TopTools_ListOfShape& faces = edgeFaces.FindFromIndex(i);
    if (BRep_Tool::Degenerated(edge)) continue;
    if (faces.IsEmpty()) {
      QELTDefaultVisualizationPolylineHandle wire = FreeEdge(session, edge, deflection ? *deflection : 0.1);
      if (!wire.IsValid()) continue;
      if (!part.wires.IsValid()) part.wires = new QELTDefaultVisualizationWireBody;
      qelt_io::Require(part.wires->AddWire(wire), "a free edge of " + LabelName(label));
      ++part.freeEdgeCount;
      continue;
    }
    if (IsSeam(edge, faces) || !part.mesh.IsValid()) continue;
    QELTDefaultVisualizationPolylineHandle polyline = EdgeOnFace(session, edge, faces, facePoints);
    if (!polyline.IsValid()) continue;
    qelt_io::Require(part.mesh->AddEdge(polyline), "an edge of " + LabelName(label));
    ++part.edgeCount;
  }
}

// ---- layers and visibility -------------------------------------------------

// Records the layers of the prototype and of its sub-shapes under the PIDs
// of the part's bodies; true when one of the prototype's own is switched off.
bool RecordLayers(ReadSession& session, const TDF_Label& label, const std::vector<std::string>& pids) {
  if (session.layerTool.IsNull()) return false;
  TDF_LabelSequence labels;
  labels.Append(label);
  XCAFDoc_ShapeTool::GetSubShapes(label, labels);
  TDF_LabelMap seen;
  bool hidden = false;
  for (int i = 1; i <= labels.Length(); ++i) {
    TDF_LabelSequence layers;
    session.layerTool->GetLayers(labels.Value(i), layers);
    for (int j = 1; j <= layers.Length(); ++j) {
      const TDF_Label& layer = layers.Value(j);
      if (!seen.Add(layer)) continue;
      TCollection_ExtendedString name;
      session.layerTool->GetLayer(layer, name);
      for (const std::string& pid : pids) session.model.AddLayer(pid, ToUtf8(name));
      if (i == 1 && !session.layerTool->IsVisible(layer)) hidden = true;
    }
  }
  return hidden;
}

// A part's body's name, PID, entity and type; `what` names the body in a refusal.
template <class Body>
void DescribeBody(Body& body, const QELTString& name, const std::string& pid, int entity, const std::string& what) {
  qelt_io::Require(body.SetDisplayName(name), "the name of " + what);
  qelt_io::Require(body.SetPID(ToQelt(pid)), "the PID of " + what);
  if (entity > 0) qelt_io::Require(body.SetEntityID(NewEntityID(entity)), "the entity of " + what);
  qelt_io::Require(body.SetGeometryType(QELTVisualizationBody::VIZ_GEOMETRY_PART), "the type of " + what);
}

PartBodies BuildPartBodies(ReadSession& session, const TDF_Label& label, int number) {
  PartBodies part;
  part.pid = "BODY-" + std::to_string(number);
  FacePoints facePoints;
  AddFaces(session, label, part, facePoints);
  AddEdges(session, label, part, facePoints);
  const std::string partName = LabelName(label);
  const QELTString name = ToQelt(partName);
  const int entity = session.ShapeEntityNumber(session.shapeTool->GetShape(label));
  if (part.mesh.IsValid()) DescribeBody(*part.mesh, name, part.pid, entity, "the faces of " + partName);
  if (part.wires.IsValid()) DescribeBody(*part.wires, name, part.WiresPid(), entity, "the free edges of " + partName);
  std::vector<std::string> pids;
  if (part.mesh.IsValid()) pids.push_back(part.pid);
  if (part.wires.IsValid()) pids.push_back(part.WiresPid());
  part.hidden = RecordLayers(session, label, pids) || !session.colorTool->IsVisible(label);
  return part;
}

// ---- the instance tree -----------------------------------------------------

void SetTransform(QELTDefaultVisualizationSceneGraphNode* node, const TopLoc_Location& location) {
  const gp_Trsf& placement = location.Transformation();
  float matrix[3][3];
  float translation[3];
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column)
      matrix[row][column] = static_cast<float>(placement.Value(row + 1, column + 1));
    translation[row] = static_cast<float>(placement.Value(row + 1, 4));
  }
  auto transform = std::make_unique<QELTDefaultVisualizationTransform>();
  qelt_io::Require(transform->SetTransform(matrix, translation), "a placement");
  qelt_io::Require(node->SetTransform(transform.get()), "a placement");
  transform.release();  // the node owns it now
}

// What an instance sets on its node: a colour of its own (the body is the
// prototype's, shared) and whether it is switched off.
void SetInstanceAttributes(const ReadSession& session, QELTDefaultVisualizationSceneGraphNode* node,
                           const TDF_Label& instance, bool hidden) {
  Quantity_Color colour;
  const bool coloured = !instance.IsNull() && (session.colorTool->GetColor(instance, XCAFDoc_ColorSurf, colour) ||
                                               session.colorTool->GetColor(instance, XCAFDoc_ColorGen, colour));
  if (!coloured && !hidden) return;
  QELTDefaultVisualizationAttributesHandle attributes(new QELTDefaultVisualizationAttributes);
  if (coloured) {
    qelt_io::Require(
        attributes->SetColor(QELTVisualizationColorHandle(NewSrgbColor(qelt_io::LinearToSrgb8(colour.Red()),
                                                                       qelt_io::LinearToSrgb8(colour.Green()),
                                                                       qelt_io::LinearToSrgb8(colour.Blue())))),
        "an instance's colour");
  }
  if (hidden) {
    QELTDefaultVisualizationHiddenHandle flag(new QELTDefaultVisualizationHidden);
    qelt_io::Require(flag->SetHidden(true), "an instance's hidden flag");
    qelt_io::Require(attributes->SetHidden(QELTVisualizationHiddenHandle(flag)), "an instance's hidden flag");
  }
  qelt_io::Require(node->SetAttributes(attributes), "an instance's attributes");
}

// The instance's own name, or its prototype's when the file gives none (the
// XCAF document then names instances by their label entry, "=>[0:1:1:2]").
std::string InstanceName(const TDF_Label& instance, const TDF_Label& prototype) {
  const std::string own = LabelName(instance);
  if (!own.empty() && own.rfind("=>", 0) != 0) return own;
  return LabelName(prototype);
}

struct PendingNode {
  TDF_Label instance;   // the component label; null for a free shape
  TDF_Label prototype;  // what it refers to
  QELTDefaultVisualizationSceneGraphNode* parent;
};

// One node for the instance (or free shape) `item`; a part's node carries the
// prototype's bodies. Null for a part without geometry.
QELTDefaultVisualizationSceneGraphNodeHandle InstanceNode(ReadSession& session, const PendingNode& item) {
  const PartBodies* part = session.bodies.Seek(item.prototype);
  const bool assembly = XCAFDoc_ShapeTool::IsAssembly(item.prototype);
  if (!assembly && (!part || part->IsEmpty())) return QELTDefaultVisualizationSceneGraphNodeHandle();
  const std::string name =
      item.instance.IsNull() ? LabelName(item.prototype) : InstanceName(item.instance, item.prototype);
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(ToQelt(name));
  SetTransform(node, item.instance.IsNull() ? TopLoc_Location() : XCAFDoc_ShapeTool::GetLocation(item.instance));
  bool hidden = !item.instance.IsNull() && !session.colorTool->IsVisible(item.instance);
  if (part) {
    if (part->mesh.IsValid()) qelt_io::Require(node->SetVisualizationMeshBody(part->mesh), "the faces of " + name);
    if (part->wires.IsValid()) {
      qelt_io::Require(node->SetVisualizationWireBody(part->wires), "the free edges of " + name);
    }
    hidden = hidden || part->hidden;
  }
  SetInstanceAttributes(session, node, item.instance, hidden);
  return node;
}

void BuildInstanceTree(ReadSession& session) {
  TDF_LabelSequence free;
  session.shapeTool->GetFreeShapes(free);
  std::vector<PendingNode> pending;
  for (int i = free.Length(); i >= 1; --i)
    pending.push_back(
        {TDF_Label(), free.Value(i), static_cast<QELTDefaultVisualizationSceneGraphNode*>(session.geometry)});
  while (!pending.empty()) {
    const PendingNode item = pending.back();
    pending.pop_back();
    QELTDefaultVisualizationSceneGraphNodeHandle node = InstanceNode(session, item);
    if (!node.IsValid()) continue;
    qelt_io::Require(item.parent->AddChild(node), "the node of " + LabelName(item.prototype));
    if (!XCAFDoc_ShapeTool::IsAssembly(item.prototype)) continue;
    TDF_LabelSequence components;
    XCAFDoc_ShapeTool::GetComponents(item.prototype, components, false);
    for (int i = components.Length(); i >= 1; --i) {
      TDF_Label referred;
      if (!XCAFDoc_ShapeTool::GetReferredShape(components.Value(i), referred)) continue;
      pending.push_back({components.Value(i), referred, static_cast<QELTDefaultVisualizationSceneGraphNode*>(node)});
    }
  }
}

}  // namespace

void CreateRootNodes(ReadSession& session) {
  if (session.root.IsValid()) return;
  session.root = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_ROOT);
  session.geometry = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMETRY);
  session.pmi = NewNode(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_PMI);
  qelt_io::Require(session.root->AddChild(session.geometry), "the geometry node");
  qelt_io::Require(session.root->AddChild(session.pmi), "the PMI node");
}

QELTResult FillGeometry(ReadSession& session, std::string& message) {
  CreateRootNodes(session);
  int number = 0;
  std::size_t faces = 0;
  std::size_t freeEdges = 0;
  for (const TDF_Label& label : session.prototypes) {
    PartBodies part = BuildPartBodies(session, label, ++number);
    faces += part.faceCount;
    freeEdges += part.freeEdgeCount;
    session.bodies.Bind(label, part);
  }
  if (faces == 0 && freeEdges == 0 && !HasTessellatedGeometry(session)) {
    message = session.path + ": meshing: the file holds no face or edge to show";
    return QELT_E_FAIL;
  }
  BuildInstanceTree(session);
  AddTessellatedGeometry(session);
  return QELT_S_OK;
}

}  // namespace qelt_step
