#include "QELTStepPresentationFill.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include <TColStd_HArray1OfReal.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "QELTIoConventions.h"
#include "QELTModelFill.h"
#include "decoder/QELTStepPresentationModel.h"
#include "decoder/QELTStepText.h"

namespace qelt_step {

namespace {

// The decoder's warnings not yet in the model, in the order met.
void ReportWarnings(ReadSession& session, PresentationRead& read) {
  const std::vector<std::string>& warnings = read.file.Warnings();
  for (; read.warningsReported < warnings.size(); ++read.warningsReported) {
    session.Warn("AP242 presentation: " + warnings[read.warningsReported]);
  }
}

}  // namespace

bool HasTessellatedGeometry(ReadSession& session) {
  const PresentationRead* read = DecodedText(session);
  return read && !read->tessellation.empty();
}

double FileLengthUnitMetres(ReadSession& session) {
  PresentationRead* read = DecodedText(session);
  return read ? read->lengthUnitMetres : 0.0;
}

void AddTessellatedGeometry(ReadSession& session) {
  PresentationRead* read = DecodedText(session);
  if (!read || !session.geometry.IsValid()) return;
  for (const TessellatedGroup& group : read->tessellation) {
    QELTDefaultVisualizationMeshBodyHandle body(NewTessellatedBody(group));
    if (!body.IsValid()) continue;
    const std::string name = group.name.empty() ? "Tessellated #" + std::to_string(group.id) : group.name;
    const std::string what = "tessellated geometry " + Label(group.id);
    qelt_io::Require(body->SetPID(ToQelt("TESS-" + std::to_string(group.id))), "the PID of " + what);
    qelt_io::Require(body->SetDisplayName(ToQelt(name)), "the name of " + what);
    if (group.id > 0) qelt_io::Require(body->SetEntityID(NewEntityID(static_cast<int>(group.id))), what);
    QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(ToQelt(name));
    if (node->SetVisualizationMeshBody(body) != QELT_S_OK || !AddChild(session.geometry, node)) {
      session.Warn("tessellated geometry #" + std::to_string(group.id) + " could not be added: skipped");
    }
  }
  ReportWarnings(session, *read);
}

namespace {

// The callouts that present each semantic instance, by its #n.
std::unordered_map<long long, std::vector<const Callout*>> CalloutsByAnnotation(const PresentationData& data) {
  std::unordered_map<long long, std::vector<const Callout*>> callouts;
  for (const Callout& callout : data.callouts) {
    callouts[callout.id].push_back(&callout);
    for (long long annotation : callout.annotations) callouts[annotation].push_back(&callout);
  }
  return callouts;
}

gp_Dir Direction(const Vec3& v, const gp_Dir& otherwise) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return length > 1e-12 && std::isfinite(length) ? gp_Dir(v.x, v.y, v.z) : otherwise;
}

// The texts stand in the callout's plane: a framed text in the first cell of
// the first frame not yet `taken` that has as many cells (a composite
// tolerance draws one frame per tolerance in one callout), else in the first
// frame or where the glyphs are.
// A lower row of a composite tolerance goes in the first cell after the
// symbol's, which the rows share, of a row that has one above it.
void PlaceTexts(Annotation& annotation, const Callout& callout, std::set<std::size_t>& taken) {
  if (!annotation.placement.approximate) return;
  const std::u16string text = ComposeText(annotation);
  const auto cells = static_cast<std::size_t>(1 + std::count(text.begin(), text.end(), qelt_io::kCellSeparator));
  const bool lowerRow = annotation.rowOf != nullptr;
  FramedTextPlacement placement;
  bool placed = false;
  for (std::size_t i = 0; i < callout.frames.size() && (cells >= 2 || lowerRow) && !placed; ++i) {
    const CalloutFrame& frame = callout.frames[i];
    if (taken.count(i) || frame.rowAbove != lowerRow || frame.CellCount() != cells + (lowerRow ? 1 : 0)) continue;
    CalloutFrame own = frame;
    if (lowerRow) own.borders.erase(own.borders.begin());
    placed = PlaceFramedText(callout, own, placement);
    if (placed) taken.insert(i);
  }
  if (!placed && !PlaceCalloutText(callout, placement)) return;
  annotation.placement.anchor = gp_Pnt(placement.anchor.x, placement.anchor.y, placement.anchor.z);
  annotation.placement.direction = Direction(placement.direction, annotation.placement.direction);
  annotation.placement.normal = Direction(placement.normal, annotation.placement.normal);
  if (placement.height > 0.0) annotation.placement.height = placement.height;
  annotation.placement.drawnLength = placement.length;
  annotation.placement.approximate = false;
}

bool HasModifier(const Handle(XCAFDimTolObjects_GeomToleranceObject) & tolerance,
                 XCAFDimTolObjects_GeomToleranceModif wanted) {
  const XCAFDimTolObjects_GeomToleranceModifiersSequence& modifiers = tolerance->GetModifiers();
  for (int i = 1; i <= modifiers.Length(); ++i) {
    if (modifiers.Value(i) == wanted) return true;
  }
  return false;
}

// The dimension modifiers a drawing shows with the value; the others are
// named in a warning.
const std::pair<const char*, XCAFDimTolObjects_DimensionModif> kDimensionModifiers[] = {
    {"controlled radius", XCAFDimTolObjects_DimensionModif_ControlledRadius},
    {"square", XCAFDimTolObjects_DimensionModif_Square},
    {"statistical", XCAFDimTolObjects_DimensionModif_StatisticalTolerance},
};

void FillDimensionNotes(ReadSession& session, Annotation& annotation, const DimensionValue& value) {
  annotation.basic = value.basic;
  annotation.reference = value.reference;
  if (value.basic && annotation.node) {
    qelt_io::Require(annotation.node->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_BASIC),
                     "the name of " + annotation.pid);
  }
  for (const std::string& name : value.modifiers) {
    bool shown = false;
    for (const auto& [known, modifier] : kDimensionModifiers) {
      if (name != known) continue;
      annotation.dimension->AddModifier(modifier);
      shown = true;
    }
    if (!shown) {
      session.Warn(annotation.pid + " (#" + std::to_string(annotation.entityNumber) + "): dimension modifier '" + name +
                   "' is not shown");
    }
  }
}

// The document's length unit as a measure unit, for Open CASCADE's values.
MeasureUnit DocumentUnit(ReadSession& session) {
  QELTUnit unit = QELT_UNIT_NONE;
  session.model.GetDocument().GetUnit(unit);
  MeasureUnit measure;
  measure.factor = qelt_io::MetresPerUnit(unit);
  if (measure.factor > 0.0) measure.name = qelt_io::UnitName(unit);
  return measure;
}

// Drawings give angles in degrees, whatever unit the file stores them in.
MeasureUnit ShownUnit(const MeasureUnit& unit) {
  if (!unit.angle) return unit;
  MeasureUnit degrees;
  degrees.name = "deg";
  degrees.factor = M_PI / 180.0;
  degrees.angle = true;
  return degrees;
}

// A length of the file in `unit`; one the file gives no unit is taken to be
// in the document's.
double InUnit(const Annotation::Length& length, const MeasureUnit& unit, const MeasureUnit& document) {
  const double metres = length.metres > 0.0 ? length.metres : document.factor;
  return metres > 0.0 && unit.factor > 0.0 ? length.value * metres / unit.factor : length.value;
}

// A tolerance's value from the file's own measure, in its own unit; its
// other lengths (projected zone, unit basis) follow it.
void FillToleranceValue(Annotation& annotation, const ToleranceValue& value, const MeasureUnit& document) {
  const Handle(XCAFDimTolObjects_GeomToleranceObject)& tolerance = annotation.tolerance;
  if (value.allAround && !HasModifier(tolerance, XCAFDimTolObjects_GeomToleranceModif_All_Around)) {
    tolerance->AddModifier(XCAFDimTolObjects_GeomToleranceModif_All_Around);
  }
  if (value.allOver && !HasModifier(tolerance, XCAFDimTolObjects_GeomToleranceModif_All_Over)) {
    tolerance->AddModifier(XCAFDimTolObjects_GeomToleranceModif_All_Over);
  }
  if (!value.unit.IsLength()) {
    if (tolerance->GetValue() == 0.0) tolerance->SetValue(value.value);
    return;
  }
  tolerance->SetValue(value.value);
  if (tolerance->GetZoneModifier() == XCAFDimTolObjects_GeomToleranceZoneModif_Projected) {
    tolerance->SetValueOfZoneModifier(InUnit(annotation.projectedLength, value.unit, document));
  }
  annotation.displacement.value = InUnit(annotation.displacement, value.unit, document);
  annotation.unitSize.value = InUnit(annotation.unitSize, value.unit, document);
  annotation.secondUnitSize.value = InUnit(annotation.secondUnitSize, value.unit, document);
  annotation.unitSize.metres = annotation.secondUnitSize.metres = annotation.displacement.metres = value.unit.factor;
  annotation.valueUnit = value.unit.name;
}

// A dimension's values from the file's own measures, all in the unit of its
// nominal value (or limits); Open CASCADE's, in the document's unit, only
// where the file gives no unit.
void FillDimensionValues(Annotation& annotation, const DimensionValue& value) {
  const Handle(TColStd_HArray1OfReal) known = annotation.dimension->GetValues();
  const bool hasValue = !known.IsNull() && known->Length() > 0 && known->Value(known->Lower()) != 0.0;
  if (hasValue && !value.unit.IsKnown()) return;
  const MeasureUnit shown = ShownUnit(value.unit);
  const auto in = [&](double number) { return ConvertMeasure(number, value.unit, shown); };
  if (value.hasLimits) {
    Handle(TColStd_HArray1OfReal) range = new TColStd_HArray1OfReal(1, 2);
    range->SetValue(1, in(value.lowerLimit));
    range->SetValue(2, in(value.upperLimit));
    annotation.dimension->SetValues(range);
  } else if (value.hasNominal && value.hasTolerance) {
    Handle(TColStd_HArray1OfReal) values = new TColStd_HArray1OfReal(1, 3);
    values->SetValue(1, in(value.nominal));
    values->SetValue(2, std::fabs(in(value.lowerTolerance)));
    values->SetValue(3, in(value.upperTolerance));
    annotation.dimension->SetValues(values);
    annotation.signedLowerTolerance = in(value.lowerTolerance);
    annotation.hasSignedLowerTolerance = true;
  } else if (value.hasNominal) {
    annotation.dimension->SetValue(in(value.nominal));
  } else {
    return;
  }
  annotation.valueUnit = shown.name;
  annotation.fitClass = value.fitClass;
  annotation.decimals = value.decimals;
}

// The values of tolerances and dimensions from the file's own measures, in
// the unit the file gives each annotation.
void FillValues(ReadSession& session, Annotation& annotation, const PresentationData& data,
                const MeasureUnit& document) {
  if (!annotation.tolerance.IsNull()) {
    auto found = data.tolerances.find(annotation.entityNumber);
    if (found != data.tolerances.end()) FillToleranceValue(annotation, found->second, document);
  }
  if (annotation.dimension.IsNull()) return;
  auto found = data.dimensions.find(annotation.entityNumber);
  if (found == data.dimensions.end()) return;
  FillDimensionValues(annotation, found->second);
  FillDimensionNotes(session, annotation, found->second);
}

void AttachCallout(ReadSession& session, Annotation& annotation, const Callout& callout,
                   std::set<std::size_t>& takenFrames) {
  PlaceTexts(annotation, callout, takenFrames);
  // A composite's lower row shows in its top row's body, which has the drawing.
  if (annotation.rowOf) return;
  session.drawnPids[callout.id].push_back(annotation.pid);
  // The strokes of every drawing of the annotation share one wire body.
  QELTDefaultVisualizationWireBodyHandle strokes(annotation.cellStrokes ? annotation.cellStrokes
                                                                        : new QELTDefaultVisualizationWireBody);
  int strokeCount = 0;
  AddCalloutWires(callout, *annotation.body, strokes, strokeCount);
  if (strokeCount == 0 || annotation.cellStrokes) return;
  qelt_io::Require(strokes->SetPID(ToQelt(annotation.pid + "-CELLS")), "the cell strokes of " + annotation.pid);
  qelt_io::Require(strokes->SetDisplayName(ToQelt("strokes inside the cells of " + callout.name)),
                   "the cell strokes of " + annotation.pid);
  if (annotation.node->SetVisualizationWireBody(strokes) != QELT_S_OK) {
    session.Warn(annotation.pid + ": the strokes inside its frame's cells could not be kept");
    return;
  }
  annotation.cellStrokes = strokes;
}

// The filled glyphs of an annotation without meaning as a mesh body on the
// node of its PMI body, so that its drawn text shows.
void AddGlyphMesh(ReadSession& session, const Annotation& annotation, const Callout& callout) {
  if (callout.glyphs.triangles.empty()) return;
  TessellatedGroup group;
  group.id = callout.id;
  group.faces.push_back(callout.glyphs);
  QELTDefaultVisualizationMeshBodyHandle glyphs(NewTessellatedBody(group));
  if (glyphs.IsValid()) {
    qelt_io::Require(glyphs->SetPID(ToQelt(annotation.pid + "-GLYPHS")), "the glyphs of " + annotation.pid);
    qelt_io::Require(glyphs->SetDisplayName(ToQelt("text drawn by " + callout.name)),
                     "the glyphs of " + annotation.pid);
    if (callout.id > 0) {
      qelt_io::Require(glyphs->SetEntityID(NewEntityID(static_cast<int>(callout.id))),
                       "the glyphs of " + annotation.pid);
    }
  }
  if (!glyphs.IsValid() || annotation.node->SetVisualizationMeshBody(glyphs) != QELT_S_OK) {
    session.Warn(annotation.pid + ": the filled glyphs of " + Label(callout.id) + " could not be kept");
  }
}

// An annotation of the file that no semantic body shows becomes a note of
// its own: the note's text when the file gives one, else its drawing alone
// (its name is the drawing's). One that draws nothing is named and left out.
void AddDrawnAnnotation(ReadSession& session, const Callout& callout) {
  if (callout.noteText.empty() && callout.polylines.empty() && callout.glyphs.triangles.empty()) {
    session.Warn("annotation " + Label(callout.id) + " (" + callout.type + " '" + callout.name +
                 "') has neither text nor a drawing that can be shown: no PMI body");
    return;
  }
  Annotation& note = AddAnnotation(session, AnnotationKind::Note, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_NOTE);
  note.entityNumber = static_cast<int>(callout.id);
  note.noteText = callout.noteText;
  if (note.noteText.empty()) note.drawingName = callout.name.empty() ? callout.type : callout.name;
  std::set<std::size_t> takenFrames;
  AttachCallout(session, note, callout, takenFrames);
  AddGlyphMesh(session, note, callout);
}

}  // namespace

namespace {

// Reads, indexes and decodes the file's text; touches nothing but its own
// objects (the decoding thread runs it).
std::shared_ptr<PresentationRead> DecodeFileText(const std::string& path, const std::atomic<bool>* stop) {
  auto read = std::make_shared<PresentationRead>();
  std::string text;
  std::string message;
  switch (ReadStepText(path, *stop, text, message)) {
    case TextRead::kRead: break;
    case TextRead::kNotStep:
      read->failure = path + ": the file does not begin as a STEP file does: its AP242 presentation is not read";
      return read;
    case TextRead::kFailed:
      read->failure = path + ": the AP242 presentation could not be read (" + message + "): skipped";
      return read;
    case TextRead::kStopped: read->stopped = true; return read;
  }
  if (!read->file.Index(std::move(text), message, stop)) {
    read->stopped = stop->load();
    if (!read->stopped) read->failure = path + ": AP242 presentation: " + message;
    return read;
  }
  DecodePresentation(read->file, read->presentation);
  read->tessellation = DecodeTessellatedGeometry(read->file);
  read->lengthUnitMetres = FileLengthUnitMetres(read->file);
  DecodeSemantics(read->file, read->semantics);
  read->products = DecodeProductStructure(read->file);
  // The text, its index and the parsed instances are freed here, before Open
  // CASCADE's transfer and meshing reach their peak, by the thread that
  // parsed them, which frees them several times faster than the reading
  // thread could.
  read->file.Release();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  return read;
}

}  // namespace

void StartDecodingText(ReadSession& session) {
  if (session.textTaken || session.pendingText.valid()) return;
  try {
    session.pendingText = std::async(std::launch::async, DecodeFileText, session.path, &session.stopDecoding);
  } catch (const std::system_error&) {
    // No thread to be had: DecodedText decodes on first use.
  }
}

PresentationRead* DecodedText(ReadSession& session) {
  if (!session.textTaken) {
    session.textTaken = true;
    // get() rethrows what the decoding threw, as if it had run here.
    std::shared_ptr<PresentationRead> read = session.pendingText.valid()
                                                 ? session.pendingText.get()
                                                 : DecodeFileText(session.path, &session.stopDecoding);
    if (!read->failure.empty()) {
      session.Warn(read->failure);
    } else if (!read->stopped) {
      session.presentation = std::move(read);
    }
  }
  return session.presentation.get();
}

StepFile::LongestString LongestStringOfRefusedFile(ReadSession& session, long long fileBytes) {
  constexpr long long kDecodedToItsEnd = 64LL << 20;
  if (fileBytes > kDecodedToItsEnd) session.stopDecoding = true;
  const PresentationRead* read = DecodedText(session);
  return read ? read->file.Longest() : StepFile::LongestString();
}

void InDocumentLengths(ReadSession& session, PresentationRead& read) {
  if (read.inDocumentLengths) return;
  read.inDocumentLengths = true;
  QELTUnit unit = QELT_UNIT_NONE;
  session.model.GetDocument().GetUnit(unit);
  const double documentMetres = qelt_io::MetresPerUnit(unit);
  if (documentMetres <= 0.0 || read.lengthUnitMetres <= 0.0) return;
  const double factor = read.lengthUnitMetres / documentMetres;
  if (std::fabs(factor - 1.0) > 1e-9) ScaleLengths(read.presentation, factor);
}

void ReadPresentation(ReadSession& session) {
  PresentationRead* read = DecodedText(session);
  if (!read) return;
  InDocumentLengths(session, *read);
  // The decoder's own warnings before those of what follows, as when the
  // geometry took the text first.
  ReportWarnings(session, *read);
  session.model.AddToCount("droppedGlyphTriangles", read->presentation.glyphTriangles);
  if (session.annotations.empty()) AddFileSemantics(session, read->semantics);
  std::vector<std::pair<long long, long long>> rows;
  for (const CompositeRow& row : read->semantics.compositeRows) rows.emplace_back(row.above, row.below);
  JoinCompositeRows(session, rows);
  const auto callouts = CalloutsByAnnotation(read->presentation);
  const MeasureUnit document = DocumentUnit(session);
  std::vector<std::pair<Annotation*, std::vector<const Callout*>>> presented;
  std::set<const Callout*> meant;  // drawings that a body with a text presents
  for (Annotation& annotation : session.annotations) {
    if (!annotation.body || !annotation.node) continue;
    FillValues(session, annotation, read->presentation, document);
    // A datum is presented by the callout of its DATUM_FEATURE.
    std::vector<int> numbers{annotation.entityNumber};
    numbers.insert(numbers.end(), annotation.relatedNumbers.begin(), annotation.relatedNumbers.end());
    std::vector<const Callout*> presenting;
    for (int number : numbers) {
      auto found = number > 0 ? callouts.find(number) : callouts.end();
      if (found == callouts.end()) continue;
      for (const Callout* callout : found->second) {
        if (std::find(presenting.begin(), presenting.end(), callout) == presenting.end()) presenting.push_back(callout);
      }
    }
    if (presenting.empty()) continue;
    if (!ComposeText(annotation).empty()) meant.insert(presenting.begin(), presenting.end());
    presented.emplace_back(&annotation, std::move(presenting));
  }
  // A drawing shows in the bodies whose meaning gives its text; a body
  // without text (Open CASCADE makes one for a presentation it cannot tie to
  // a meaning) gets only the drawings that no such body shows.
  std::set<const Callout*> attached;
  std::map<const Callout*, std::set<std::size_t>> takenFrames;
  for (auto& [annotation, presenting] : presented) {
    const bool hasText = !ComposeText(*annotation).empty();
    for (const Callout* callout : presenting) {
      if (!hasText && meant.count(callout)) continue;
      AttachCallout(session, *annotation, *callout, takenFrames[callout]);
      attached.insert(callout);
    }
  }
  // Annotations no semantic body shows (notes Open CASCADE does not see,
  // drawings without meaning): one body each, with the note's text when the
  // file gives one, else the drawing's own text (strokes, filled glyphs).
  for (const Callout& callout : read->presentation.callouts) {
    if (!attached.count(&callout)) AddDrawnAnnotation(session, callout);
  }
  long long shown = 0;
  for (const Callout& callout : read->presentation.callouts) shown += session.drawnPids.count(callout.id) ? 1 : 0;
  session.model.AddToCount("fileAnnotations", static_cast<long long>(read->presentation.callouts.size()));
  session.model.AddToCount("annotationsShown", shown);
  ReportWarnings(session, *read);
}

}  // namespace qelt_step
