#ifndef QELT_STEP_INTERNAL_H
#define QELT_STEP_INTERNAL_H

// The reader's private room: what its sources (entry, geometry, PMI, views)
// share. The only header of this toolkit that includes Open CASCADE; nothing
// outside io/step (its tests and benchmark aside) includes it.

#include <array>
#include <atomic>
#include <cstddef>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <NCollection_DataMap.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelMapHasher.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <XCAFDimTolObjects_DatumObject.hxx>
#include <XCAFDimTolObjects_DimensionObject.hxx>
#include <XCAFDimTolObjects_GeomToleranceObject.hxx>
#include <Transfer_TransientProcess.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "QELTDefaultVisualizationCapture.h"
#include "QELTDefaultVisualizationColor.h"
#include "QELTDefaultVisualizationEntityID.h"
#include "QELTDefaultVisualizationMeshBody.h"
#include "QELTDefaultVisualizationPMIBody.h"
#include "QELTDefaultVisualizationSceneGraphNode.h"
#include "QELTDefaultVisualizationView.h"
#include "QELTDefaultVisualizationWireBody.h"
#include "QELTImportedModel.h"
#include "QELTStepReader.h"

class TCollection_AsciiString;
class TCollection_ExtendedString;
class TCollection_HAsciiString;
class TopoDS_TShape;

namespace qelt_step {

// ---- strings and small model objects ------------------------------------

QELTString ToQelt(const TCollection_ExtendedString& text);
QELTString ToQelt(const std::string& utf8);
std::string ToUtf8(const TCollection_ExtendedString& text);
std::string ToUtf8(const Handle(TCollection_HAsciiString) & text);
std::string ToUtf8(const QELTString& text);
// The label's name; empty when it has none.
std::string LabelName(const TDF_Label& label);
// The label's entry, for example "0:1:1:2": for messages and warnings only.
std::string LabelEntry(const TDF_Label& label);

QELTDefaultVisualizationSceneGraphNodeHandle NewNode(const QELTString& name);
// An 8-bit sRGB colour, opaque.
QELTDefaultVisualizationColorHandle NewSrgbColor(int red, int green, int blue);
// The entity identifier of STEP entity #number; null handle for number <= 0.
QELTDefaultVisualizationEntityIDHandle NewEntityID(int number);
// Adds `child` to `parent`; false when the model refuses (a node holding a body).
bool AddChild(QELTDefaultVisualizationSceneGraphNode* parent, QELTVisualizationSceneGraphNode* child);

// ---- what the reader keeps while it fills one model ----------------------

// The bodies of one prototype (a part's shape label), shared by every instance.
struct PartBodies {
  QELTDefaultVisualizationMeshBodyHandle mesh;   // empty when the part has no face
  QELTDefaultVisualizationWireBodyHandle wires;  // empty when the part has no free edge
  std::string pid;                               // "BODY-<n>"
  std::size_t faceCount = 0;
  std::size_t edgeCount = 0;
  std::size_t freeEdgeCount = 0;
  bool hidden = false;  // the part or one of its layers is switched off
  bool IsEmpty() const { return faceCount == 0 && freeEdgeCount == 0; }
  std::string WiresPid() const { return pid + "-WIRES"; }  // the wire body's PID
};

enum class AnnotationKind { Dimension, GeometricTolerance, Datum, Note };
constexpr std::size_t kAnnotationKindCount = static_cast<std::size_t>(AnnotationKind::Note) + 1;

// Where an annotation's texts stand: the anchor of the first text, the
// reading direction and the normal of the text plane, in document units.
struct TextPlacement {
  gp_Pnt anchor;
  gp_Dir direction = gp_Dir(1.0, 0.0, 0.0);
  gp_Dir normal = gp_Dir(0.0, 0.0, 1.0);
  double height = 0.0;  // 0: the reader's default text height
  // How long the file drew the text along direction (0: not known). The text
  // composed from the semantics is one line; it is kept within that length.
  double drawnLength = 0.0;
  // True while the texts stand at the annotation's position rather than in
  // its drawn presentation; whoever places them in the presentation clears it.
  bool approximate = true;
  // The file gives neither plane nor text point: while still approximate,
  // the anchor is the centre of the box of the shapes the annotation refers
  // to, taken once they are meshed (AnchorAtReferredShapes).
  bool anchorAtShapes = false;
};

// One PMI body the reader created for an annotation of the file (its own
// semantics, AddFileSemantics, or a drawing). The presentation's readers find
// here the STEP entity the annotation came from, add wires to its body, set
// its placement and complete the semantic objects before WritePmiTexts
// composes the texts.
struct Annotation {
  AnnotationKind kind = AnnotationKind::Note;
  int entityNumber = 0;                             // its #n in the file; 0 when unknown
  std::vector<int> relatedNumbers;                  // more #n whose callouts present it (a datum's
                                                    // DATUM_FEATUREs)
  std::string pid;                                  // the body's PID
  QELTDefaultVisualizationPMIBody* body = nullptr;  // held by `node`
  QELTDefaultVisualizationSceneGraphNode* node = nullptr;  // held by its group node
  // The strokes inside the cells of its drawings' frames, beside the body;
  // held by `node`, null until a drawing has such strokes.
  QELTDefaultVisualizationWireBody* cellStrokes = nullptr;
  std::string group;                                       // the group node's name ("GeomTols", ...)

  // The semantics the texts are composed from (one of the three, by kind).
  Handle(XCAFDimTolObjects_DimensionObject) dimension;
  Handle(XCAFDimTolObjects_GeomToleranceObject) tolerance;
  Handle(XCAFDimTolObjects_DatumObject) datum;
  // A tolerance's datum references in frame order (several with one position
  // form a common datum, A-B).
  std::vector<Handle(XCAFDimTolObjects_DatumObject)> datumReferences;
  // A dimension's lower tolerance as the file signs it (the dimension object
  // keeps it unsigned); unset when the file gives none.
  double signedLowerTolerance = 0.0;
  bool hasSignedLowerTolerance = false;
  // A tolerance's lengths besides its value, as the file gives them; brought
  // into the value's unit when the values are filled.
  struct Length {
    double value = 0.0;
    double metres = 0.0;  // per unit; 0 when unknown
  };
  Length projectedLength;  // of a projected zone (the tolerance's zone modifier)
  // Per unit length or area: 0.2/15, 0.05/25x25 (rectangular, square), 0.1/⌀10.
  bool unequallyDisposed = false;  // Ⓤ and how far the zone is displaced
  Length displacement;
  bool perUnit = false;
  Length unitSize;
  Length secondUnitSize;  // a rectangular area's other side
  std::string areaForm;   // "RECTANGULAR", "SQUARE", "CIRCULAR"; empty for a length
  // The unit the values are in, as the file gives them ("mm", "in", "deg");
  // empty while they are Open CASCADE's, in the document's unit.
  std::string valueUnit;
  // A dimension's fit class ("G6", after its nominal value) and the decimal
  // places the file asks its values to be written with (-1: none asked).
  std::string fitClass;
  int decimals = -1;
  // A basic (theoretically exact) dimension, written in a box, and a
  // reference one, written in parentheses.
  bool basic = false;
  bool reference = false;
  // How many features of a pattern it applies to (written 6X); 0: one.
  int count = 0;
  // A datum target's area as the file sizes it: a circle's diameter, a
  // rectangle's length and width (value 0: not given); in valueUnit once
  // the values are filled.
  Length targetDiameter;
  Length targetLength;
  Length targetWidth;
  std::string noteText;  // a note's string, UTF-8
  // The body's name when it shows a drawing without meaning (no text): the
  // drawing's own name. Empty otherwise.
  std::string drawingName;
  // The faces and edges it applies to: their #n, and their identifiers as the
  // model keeps them ("ADVANCED_FACE #12"), in the same order.
  std::vector<int> appliedEntities;
  std::vector<std::string> appliesTo;

  TextPlacement placement;
  // A lower row of a composite tolerance: the top row's annotation, whose
  // body shows this row's text too (without the symbol, which the rows
  // share); null for every other annotation.
  Annotation* rowOf = nullptr;
};

// One saved view as the reader filled it.
struct SavedView {
  int entityNumber = 0;  // its CAMERA_MODEL_D3
  QELTDefaultVisualizationViewHandle view;
  QELTDefaultVisualizationCaptureHandle capture;
};

struct PresentationRead;  // QELTStepPresentationFill.h

struct ShapeKey {
  std::size_t operator()(const TopoDS_TShape* shape) const { return std::hash<const void*>()(shape); }
};

// Everything one Read works on. Filled step by step: OpenFile, then meshing
// (MeshPrototypes, or PlanMeshing and Mesh), FillGeometry, ReadPresentation,
// WritePmiTexts, FillSavedViews. What needs Open CASCADE's STEP model
// (ReadPresentation) comes before ReleaseReader.
struct ReadSession {
  ReadSession(const QELTStepReaderOptions& readOptions, QELTImportedModel& target)
      : options(readOptions), model(target) {}
  ~ReadSession();
  ReadSession(const ReadSession&) = delete;
  ReadSession& operator=(const ReadSession&) = delete;

  const QELTStepReaderOptions& options;
  QELTImportedModel& model;
  std::string path;

  // Null after ReleaseReader.
  std::unique_ptr<STEPCAFControl_Reader> reader = std::make_unique<STEPCAFControl_Reader>();
  Handle(TDocStd_Document) document;
  Handle(StepData_StepModel) stepModel;
  Handle(Transfer_TransientProcess) process;
  Handle(XCAFDoc_ShapeTool) shapeTool;
  Handle(XCAFDoc_ColorTool) colorTool;
  Handle(XCAFDoc_LayerTool) layerTool;

  QELTDefaultVisualizationSceneGraphNodeHandle root;
  QELTDefaultVisualizationSceneGraphNodeHandle geometry;
  QELTDefaultVisualizationSceneGraphNodeHandle pmi;

  // Prototypes in the order first met, and their bodies once filled.
  std::vector<TDF_Label> prototypes;
  NCollection_DataMap<TDF_Label, PartBodies, TDF_LabelMapHasher> bodies;
  // The chord deflection each prototype was meshed with, in document units.
  NCollection_DataMap<TDF_Label, double, TDF_LabelMapHasher> deflections;
  // STEP entity number of each transferred shape, by its TShape.
  std::unordered_map<const TopoDS_TShape*, int, ShapeKey> shapeEntities;
  // And the transferred shape of each such entity, by its number.
  std::unordered_map<int, TopoDS_Shape> entityShapes;

  std::deque<Annotation> annotations;  // a deque: references stay valid as it grows
  // The group nodes under "PMI", by name, in the order created.
  std::vector<std::pair<std::string, QELTDefaultVisualizationSceneGraphNodeHandle>> pmiGroups;
  // How many annotations of each kind exist, for their PIDs.
  std::array<int, kAnnotationKindCount> annotationCounts{};
  // The PIDs of the bodies that show each annotation the file draws (a
  // callout or an occurrence no callout holds, by its #n), in the order attached.
  std::unordered_map<long long, std::vector<std::string>> drawnPids;
  // The PIDs of the bodies WritePmiTexts left out, having nothing to show.
  std::set<std::string> droppedPids;
  std::vector<SavedView> views;
  // What the file's own text gives beyond Open CASCADE (QELTStepPresentationFill.h):
  // decoded on a second thread while Open CASCADE parses the file, taken over
  // on first use; its destructor waits for the thread on every way out.
  // stopDecoding, set when the read is given up (and by the session's
  // destructor), ends the decoding within one block of the file; it is
  // declared first so that it outlives the thread.
  std::atomic<bool> stopDecoding{false};
  std::future<std::shared_ptr<PresentationRead>> pendingText;
  std::shared_ptr<PresentationRead> presentation;
  bool textTaken = false;

  // Warnings from here on wait in the session until ReleaseHeldWarnings,
  // which adds them to the model after those added in between: the PMI is
  // read while the parts are meshed, and its warnings still come after the
  // geometry's.
  void HoldWarnings() { holdingWarnings = true; }
  void ReleaseHeldWarnings();
  void Warn(std::string warning);

  // Frees Open CASCADE's reader: its STEP model and transfer process. The
  // XCAF document stays. Entity numbers are 0 after this.
  void ReleaseReader();

  // #n of `entity` in the file; 0 when unknown or after ReleaseReader.
  int EntityNumber(const Handle(Standard_Transient) & entity) const;
  // Hands the held warnings to the model and drops the session's handles to
  // the model's objects, so that what is left (Open CASCADE's objects, the
  // decoded text) can be freed while the caller uses the model; nothing after
  // this may touch `model` or `options`.
  void ReleaseModelObjects();
  int ShapeEntityNumber(const TopoDS_Shape& shape) const;

 private:
  bool holdingWarnings = false;
  std::vector<std::string> heldWarnings;
};

// Reads and transfers the file into the session's XCAF document and sets the
// document unit. Fails (QELT_E_NOT_FOUND, QELT_E_FAIL) with `message` set.
QELTResult OpenFile(ReadSession& session, const char* path, std::string& message);

// One part to mesh: its shape in its own frame and the mesher's settings.
struct PartMeshing {
  TopoDS_Shape shape;
  double deflection = 0.0;  // chord deflection, document units
  double angle = 0.0;       // radians
  bool inParallel = false;
};
struct MeshPlan {
  std::vector<PartMeshing> parts;
};

// Finds every prototype of the assembly (session.prototypes) and the
// deflection each is to be meshed with (session.deflections).
MeshPlan PlanMeshing(ReadSession& session);
// Meshes each part of `plan` once, stores its vertex normals and counts it
// into `partsMeshed`; reports "meshing" to `progress` before each part when
// it is given. Without it, touches only the parts' shapes, neither labels nor
// the model nor the options: it may run on a thread of its own while the
// reading thread fills the PMI and frees the reader.
void Mesh(const MeshPlan& plan, std::atomic<std::size_t>& partsMeshed, const QELTProgress* progress = nullptr);
// PlanMeshing, then Mesh, on this thread, reporting its progress.
void MeshPrototypes(ReadSession& session);
// "Root" with "Geometry" and "PMI" under it, once.
void CreateRootNodes(ReadSession& session);
// Builds "Root" (CreateRootNodes) and under "Geometry" the instance tree, the
// bodies shared between instances. Needs the meshing first.
QELTResult FillGeometry(ReadSession& session, std::string& message);
// Sets the anchor of every annotation that is still approximate and has
// `anchorAtShapes`; after the meshing, whose triangles bound the shapes.
void AnchorAtReferredShapes(ReadSession& session);
// A new, empty annotation of `kind` with its body and node under its group
// node of "PMI" (created on first use); `leafName` names the node.
Annotation& AddAnnotation(ReadSession& session, AnnotationKind kind, const QELTString& leafName);
// The node name of a dimension by its type (its entity's kind and name when
// the type is unknown), and of a tolerance by its type.
const QELTString& DimensionNodeName(const Annotation& annotation);
const QELTString& ToleranceNodeName(XCAFDimTolObjects_GeomToleranceType type);
// The type of a tolerance by the entity that names its kind
// ("POSITION_TOLERANCE"); none for an entity of no kind.
XCAFDimTolObjects_GeomToleranceType ToleranceTypeOf(const std::string& entity);
// Makes each composite tolerance one body: every lower row (`rows`: the
// tolerance above, the tolerance below, by #n) gives up its own body and
// shows in the top row's, whose node is named as a composite's. Rows of
// annotations that have no body, and loops, are left as they are.
void JoinCompositeRows(ReadSession& session, const std::vector<std::pair<long long, long long>>& rows);
// Composes every annotation's text from its semantics, adds it to the body at
// the annotation's placement and records it as sent. A body with neither
// text nor wire nor filled glyphs beside it is taken out of the tree with a
// warning (droppedPids).
void WritePmiTexts(ReadSession& session);
// The text of one annotation as sent, UTF-16 (cells split by U+25C6); empty
// when its semantics hold nothing to show.
std::u16string ComposeText(const Annotation& annotation);
// The PIDs of the bodies of the parts the shapes of these entities (by #n)
// belong to, each once: the geometry a saved view shows. Needs FillGeometry.
std::vector<std::string> ShapeBodyPids(const ReadSession& session, const std::vector<long long>& entities);
// Hands root, views and captures to the exporter.
void Publish(ReadSession& session);

}  // namespace qelt_step

#endif  // QELT_STEP_INTERNAL_H
