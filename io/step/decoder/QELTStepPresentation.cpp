#include "QELTStepPresentation.h"
#include "QELTStepSemantics.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <utility>

namespace qelt_step {

namespace {

// Items nest a few levels (callout, occurrence, repositioned set, curve set);
// a chain longer than this is a loop or not presentation data.
constexpr int kMaxItemDepth = 16;
// Frame search pairs horizontal lines; past this many a callout is not a
// drawing of frames and the search is not worth its quadratic cost.
constexpr std::size_t kMaxFrameCandidates = 4096;

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 Add(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Sub(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 Scale(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
bool Normalize(Vec3& v) {
  const double length = std::sqrt(Dot(v, v));
  if (!(length > 1e-12) || !std::isfinite(length)) return false;
  v = Scale(v, 1.0 / length);
  return true;
}

// The first parameter of the part of the given kind, or null.
const StepValue* FirstOfKind(const StepPart* part, StepValue::Kind kind) {
  if (!part) return nullptr;
  for (const StepValue& value : part->params) {
    if (value.kind == kind) return &value;
  }
  return nullptr;
}

// The part of a simple instance, or the named part of a complex one.
const StepPart* OwnPart(const StepInstance& instance, const char* type) {
  if (const StepPart* part = instance.Find(type)) return part;
  return nullptr;
}

// A number given plainly or typed, as in LENGTH_MEASURE(0.75).
bool NumberOf(const StepValue* value, double& number) {
  if (!value) return false;
  if (value->kind == StepValue::Kind::Typed && value->items.size() == 1) value = &value->items[0];
  if (!value->IsNumber() || !std::isfinite(value->number)) return false;
  number = value->number;
  return true;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const std::size_t n = std::char_traits<char>::length(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool TripleOf(const StepValue* list, Vec3& out) {
  if (!list || !list->IsList() || list->items.size() < 2 || list->items.size() > 3) return false;
  double c[3] = {0.0, 0.0, 0.0};
  for (std::size_t i = 0; i < list->items.size(); ++i) {
    if (!NumberOf(&list->items[i], c[i])) return false;
  }
  out = {c[0], c[1], c[2]};
  return true;
}

bool PlaneOfDrawing(const Callout& callout, Placement& plane);

class Decoder {
 public:
  Decoder(StepFile& file, PresentationData& data) : m_file(file), m_data(data) {}

  void Run() {
    FindAnnotationPlanes();
    FindAssociations();
    DecodeAnnotations();
    DecodeTolerances();
    DecodeDimensions();
    DecodeCameras();
    for (const auto& [type, count] : m_skippedTypes) {
      m_file.Warn(std::to_string(count) + " annotation item(s) of type " + type + " not drawn");
    }
  }

 private:
  // ---- geometry instances ----
  bool Point(long long id, Vec3& out) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? OwnPart(*instance, "CARTESIAN_POINT") : nullptr;
    if (!part || !TripleOf(FirstOfKind(part, StepValue::Kind::List), out)) return false;
    return IsFinite(out);
  }

  bool Direction(long long id, Vec3& out) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? OwnPart(*instance, "DIRECTION") : nullptr;
    return part && TripleOf(FirstOfKind(part, StepValue::Kind::List), out) && Normalize(out);
  }

  bool PlacementOf(long long id, Placement& out) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? OwnPart(*instance, "AXIS2_PLACEMENT_3D") : nullptr;
    if (!part) {
      m_file.Warn(Label(id) + ": expected an AXIS2_PLACEMENT_3D, placement ignored");
      return false;
    }
    // name, location, axis (optional), ref_direction (optional)
    Placement placement;
    if (!Point(RefOf(Param(part, 1)), placement.origin)) {
      m_file.Warn(Label(id) + ": placement without a valid location, ignored");
      return false;
    }
    Vec3 z{0.0, 0.0, 1.0}, x{1.0, 0.0, 0.0};
    const long long axis = RefOf(Param(part, 2));
    const long long ref = RefOf(Param(part, 3));
    if ((axis && !Direction(axis, z)) || (ref && !Direction(ref, x))) {
      m_file.Warn(Label(id) + ": placement with an invalid direction, ignored");
      return false;
    }
    x = Sub(x, Scale(z, Dot(x, z)));
    if (!Normalize(x)) {
      x = std::fabs(z.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0};
      x = Sub(x, Scale(z, Dot(x, z)));
      Normalize(x);
    }
    placement.x = x;
    placement.z = z;
    placement.y = Cross(z, x);
    out = placement;
    return true;
  }

  const std::vector<Vec3>* Coordinates(long long id) {
    auto cached = m_coordinates.find(id);
    if (cached != m_coordinates.end()) return cached->second.empty() ? nullptr : &cached->second;
    std::vector<Vec3>& points = m_coordinates[id];
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? OwnPart(*instance, "COORDINATES_LIST") : nullptr;
    const StepValue* list = FirstOfKind(part, StepValue::Kind::List);
    if (!list) {
      m_file.Warn(Label(id) + ": expected a COORDINATES_LIST, curves on it skipped");
      return nullptr;
    }
    points.reserve(list->items.size());
    const double nan = std::nan("");
    for (const StepValue& item : list->items) {
      Vec3 p{nan, nan, nan};
      if (!TripleOf(&item, p) || !IsFinite(p)) p = {nan, nan, nan};
      points.push_back(p);
    }
    if (points.empty()) m_file.Warn(Label(id) + ": empty COORDINATES_LIST");
    return points.empty() ? nullptr : &points;
  }

  // ---- links ----
  void FindAnnotationPlanes() {
    for (long long id : m_file.FindAll("ANNOTATION_PLANE")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("ANNOTATION_PLANE") : nullptr;
      // name, styles, item, elements
      const StepInstance* plane = m_file.Get(RefOf(Param(part, 2)));
      const StepPart* planePart = plane ? plane->Find("PLANE") : nullptr;
      Placement placement;
      if (!planePart || !PlacementOf(RefOf(Param(planePart, 1)), placement)) continue;
      const StepValue* elements = Param(part, 3);
      if (!elements || !elements->IsList()) continue;
      for (const StepValue& element : elements->items) {
        if (element.kind == StepValue::Kind::Reference) m_planes.emplace(element.reference, placement);
      }
    }
  }

  void FindAssociations() {
    for (long long id : m_file.FindAll("DRAUGHTING_MODEL_ITEM_ASSOCIATION")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("DRAUGHTING_MODEL_ITEM_ASSOCIATION") : nullptr;
      // name, description, definition, used_representation, identified_item
      const long long definition = RefOf(Param(part, 2));
      const StepValue* item = Param(part, 4);
      if (!definition || !item) {
        m_file.Warn(Label(id) + ": association without definition or item, skipped");
        continue;
      }
      if (item->kind == StepValue::Kind::Reference) m_associations[item->reference].push_back(definition);
      if (item->IsList()) {
        for (const StepValue& element : item->items) {
          if (element.kind == StepValue::Kind::Reference) m_associations[element.reference].push_back(definition);
        }
      }
    }
  }

  static bool IsNamedSemanticType(const std::string& type) {
    return EndsWith(type, "_TOLERANCE") || type == "DATUM_FEATURE";
  }

  // Semantic instances by name, for callouts that no association links.
  long long FindByName(const std::string& name) {
    if (name.empty()) return 0;
    if (!m_namesIndexed) {
      m_namesIndexed = true;
      for (long long id : m_file.FindWhere(IsNamedSemanticType)) {
        const StepInstance* instance = m_file.Get(id);
        if (!instance) continue;
        for (const StepPart& part : instance->parts) {
          if (!IsNamedSemanticType(part.type)) continue;
          const StepValue* first = Param(&part, 0);
          if (first && first->kind == StepValue::Kind::String) m_byName.emplace(first->text, id);
        }
      }
    }
    auto found = m_byName.find(name);
    return found == m_byName.end() ? 0 : found->second;
  }

  // The representation of each property definition, by the definition's #n.
  long long RepresentationOf(long long definition) {
    if (!m_representationsIndexed) {
      m_representationsIndexed = true;
      for (long long id : m_file.FindAll("PROPERTY_DEFINITION_REPRESENTATION")) {
        const StepInstance* instance = m_file.Get(id);
        const StepPart* part = instance ? instance->Find("PROPERTY_DEFINITION_REPRESENTATION") : nullptr;
        // definition, used_representation
        const long long property = RefOf(Param(part, 0));
        const long long representation = RefOf(Param(part, 1));
        if (property && representation) m_representations.emplace(property, representation);
      }
    }
    auto found = m_representations.find(definition);
    return found == m_representations.end() ? 0 : found->second;
  }

  std::string NoteText(const std::vector<long long>& annotations) {
    std::string text;
    for (long long annotation : annotations) {
      const StepInstance* definition = m_file.Get(annotation);
      if (!definition || !definition->Is("PROPERTY_DEFINITION")) continue;
      const StepInstance* representation = m_file.Get(RepresentationOf(annotation));
      const StepPart* part = representation && !representation->parts.empty() ? &representation->parts[0] : nullptr;
      const StepValue* items = FirstOfKind(part, StepValue::Kind::List);
      if (!items) continue;
      for (const StepValue& item : items->items) {
        const StepInstance* line = m_file.Get(RefOf(&item));
        const StepPart* descriptive = line ? line->Find("DESCRIPTIVE_REPRESENTATION_ITEM") : nullptr;
        // name, description
        const StepValue* description = Param(descriptive, 1);
        if (!description || description->kind != StepValue::Kind::String) continue;
        text += (text.empty() ? "" : "\n") + description->text;
      }
    }
    return text;
  }

  // ---- callouts ----
  static bool IsCalloutType(const std::string& type) {
    return type == "DRAUGHTING_CALLOUT" || EndsWith(type, "_CALLOUT");
  }
  static bool IsCallout(const StepInstance& instance) {
    for (const StepPart& part : instance.parts) {
      if (IsCalloutType(part.type)) return true;
    }
    return false;
  }

  std::string NameOf(const StepInstance& instance) {
    const StepPart* part = instance.parts.size() == 1 ? &instance.parts[0] : instance.Find("REPRESENTATION_ITEM");
    const StepValue* name = Param(part, 0);
    return name && name->kind == StepValue::Kind::String ? name->text : std::string();
  }

  // Every annotation the file draws: each callout, then each annotation
  // occurrence that no callout and no other occurrence holds.
  void DecodeAnnotations() {
    for (long long id : m_file.FindWhere(IsCalloutType)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance) continue;
      Callout callout;
      callout.id = id;
      callout.type = "DRAUGHTING_CALLOUT";
      for (const StepPart& part : instance->parts) {
        if (IsCalloutType(part.type)) callout.type = part.type;
      }
      callout.name = NameOf(*instance);
      auto linked = m_associations.find(id);
      if (linked != m_associations.end()) callout.annotations = linked->second;
      if (callout.annotations.empty()) {
        if (long long named = FindByName(callout.name)) callout.annotations.push_back(named);
      }
      if (callout.annotations.empty()) {
        m_file.Warn(Label(id) + ": callout '" + callout.name + "' is linked to no annotation");
      }
      DecodeAnnotation(callout);
    }
    for (long long id : FreeOccurrences()) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance || instance->parts.empty()) continue;
      Callout occurrence;
      occurrence.id = id;
      occurrence.type = instance->parts.front().type;
      occurrence.name = NameOf(*instance);
      auto linked = m_associations.find(id);
      if (linked != m_associations.end()) occurrence.annotations = linked->second;
      DecodeAnnotation(occurrence);
    }
  }

  static bool IsOccurrenceType(const std::string& type) {
    return EndsWith(type, "_OCCURRENCE") && type.find("ANNOTATION") != std::string::npos;
  }

  // The annotation occurrences that stand alone: held by no callout (whose
  // items DecodeAnnotation has walked by now) and by no other occurrence.
  std::vector<long long> FreeOccurrences() {
    const std::vector<long long> occurrences = m_file.FindWhere(IsOccurrenceType);
    std::set<long long> nested;
    for (long long id : occurrences) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* styled = instance ? StyledPart(*instance) : nullptr;
      if (!styled) continue;
      const long long item = RefOf(instance->parts.size() == 1 ? Param(styled, 2) : Param(styled, 1));
      const StepInstance* held = item ? m_file.Get(item) : nullptr;
      if (held && !held->parts.empty() && IsOccurrenceType(held->parts.front().type)) nested.insert(item);
    }
    std::vector<long long> free;
    for (long long id : occurrences) {
      if (!m_heldItems.count(id) && !nested.count(id)) free.push_back(id);
    }
    return free;
  }

  // Whether a semantic instance gives an annotation its text: a tolerance,
  // dimension, datum or datum feature, or a note with text.
  bool GivesMeaning(long long id) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance) return false;
    for (const StepPart& part : instance->parts) {
      const std::string& type = part.type;
      if (EndsWith(type, "_TOLERANCE") || type.rfind("GEOMETRIC_TOLERANCE", 0) == 0 ||
          type.rfind("DIMENSIONAL_", 0) == 0 || type.rfind("ANGULAR_", 0) == 0 || type.rfind("DATUM", 0) == 0 ||
          type == "PLACED_DATUM_TARGET_FEATURE")
        return true;
    }
    return false;
  }

  // The datums of the datum features among `annotations`, added after them:
  // a datum feature's drawing presents its datum too, which is tied to the
  // feature by a SHAPE_ASPECT_RELATIONSHIP.
  void AddFeatureDatums(std::vector<long long>& annotations) {
    if (!m_featureDatumsIndexed) {
      m_featureDatumsIndexed = true;
      for (long long id : m_file.FindAll("SHAPE_ASPECT_RELATIONSHIP")) {
        const StepInstance* instance = m_file.Get(id);
        const StepPart* part = instance ? instance->Find("SHAPE_ASPECT_RELATIONSHIP") : nullptr;
        // name, description, relating_shape_aspect, related_shape_aspect
        const long long relating = RefOf(Param(part, 2)), related = RefOf(Param(part, 3));
        const StepInstance* datum = related ? m_file.Get(related) : nullptr;
        if (relating && datum && datum->Is("DATUM")) m_featureDatums[relating].push_back(related);
      }
    }
    const std::size_t count = annotations.size();
    for (std::size_t i = 0; i < count; ++i) {
      auto found = m_featureDatums.find(annotations[i]);
      if (found == m_featureDatums.end()) continue;
      for (long long datum : found->second) {
        if (std::find(annotations.begin(), annotations.end(), datum) == annotations.end()) annotations.push_back(datum);
      }
    }
  }

  // The lower tolerances of the composite tolerances among `annotations`,
  // added after them: a composite's drawing presents every row, while files
  // tie it to the upper tolerance alone, the others to it through a
  // GEOMETRIC_TOLERANCE_RELATIONSHIP named 'composite'.
  void AddCompositeRows(std::vector<long long>& annotations) {
    if (!m_compositesIndexed) {
      m_compositesIndexed = true;
      for (long long id : m_file.FindAll("GEOMETRIC_TOLERANCE_RELATIONSHIP")) {
        const StepInstance* instance = m_file.Get(id);
        const StepPart* part = instance ? instance->Find("GEOMETRIC_TOLERANCE_RELATIONSHIP") : nullptr;
        // name, description, relating_geometric_tolerance, related_geometric_tolerance
        const StepValue* name = Param(part, 0);
        const long long relating = RefOf(Param(part, 2)), related = RefOf(Param(part, 3));
        if (name && name->kind == StepValue::Kind::String && name->text == "composite" && relating && related) {
          m_compositeRows[relating].push_back(related);
        }
      }
    }
    // Rows of rows are followed as the list grows; each is added once.
    for (std::size_t i = 0; i < annotations.size() && annotations.size() <= kMaxFrameCandidates; ++i) {
      auto found = m_compositeRows.find(annotations[i]);
      if (found == m_compositeRows.end()) continue;
      for (long long row : found->second) {
        if (std::find(annotations.begin(), annotations.end(), row) == annotations.end()) annotations.push_back(row);
      }
    }
  }

  void DecodeAnnotation(Callout& callout) {
    const long long id = callout.id;
    AddCompositeRows(callout.annotations);
    AddFeatureDatums(callout.annotations);
    callout.noteText = NoteText(callout.annotations);
    callout.hasMeaning = !callout.noteText.empty();
    for (long long annotation : callout.annotations) callout.hasMeaning = callout.hasMeaning || GivesMeaning(annotation);
    m_glyphPoints.clear();
    m_markerPoints.clear();
    DrawItems(id, callout);
    // The placement the curves are drawn in is the callout's plane; an
    // annotation plane stands in for callouts drawn in model coordinates.
    auto plane = m_planes.find(id);
    if (!callout.hasPlane && plane != m_planes.end()) {
      callout.hasPlane = true;
      callout.plane = plane->second;
    }
    if (!callout.hasPlane) callout.hasPlane = PlaneOfDrawing(callout, callout.plane);
    if (callout.polylines.empty() && callout.glyphTriangles == 0) {
      m_file.Warn(Label(id) + ": " + (callout.type == "DRAUGHTING_CALLOUT" ? "callout" : callout.type) + " '" +
                  callout.name + "' draws nothing");
    }
    FindFrames(callout);
    SetGlyphBox(callout);
    m_data.glyphTriangles += callout.glyphTriangles;
    m_data.callouts.push_back(std::move(callout));
  }

  struct Pending {
    long long id;
    Placement placement;
    bool placed;
    int depth;
  };

  // Walks the items of a callout without recursion; each instance is drawn
  // once per callout, whatever loops or repeats the file holds.
  void DrawItems(long long calloutId, Callout& callout) {
    std::vector<Pending> pending{{calloutId, Placement(), false, 0}};
    std::set<long long> seen;
    while (!pending.empty()) {
      Pending current = pending.back();
      pending.pop_back();
      if (!seen.insert(current.id).second) continue;
      m_heldItems.insert(current.id);
      const StepInstance* instance = m_file.Get(current.id);
      if (!instance) {
        m_file.Warn(Label(current.id) + ": annotation item missing or unreadable, skipped");
        continue;
      }
      if (current.depth > kMaxItemDepth) {
        m_file.Warn(Label(current.id) + ": annotation items nested too deeply, skipped");
        continue;
      }
      DrawItem(*instance, current, callout, pending);
    }
  }

  void Push(std::vector<Pending>& pending, const StepValue* list, const Pending& from) {
    if (!list) return;
    if (list->kind == StepValue::Kind::Reference) {
      pending.push_back({list->reference, from.placement, from.placed, from.depth + 1});
      return;
    }
    if (!list->IsList()) return;
    // Reversed so that the stack draws them in file order.
    for (auto it = list->items.rbegin(); it != list->items.rend(); ++it) {
      if (it->kind == StepValue::Kind::Reference) pending.push_back({it->reference, from.placement, from.placed, from.depth + 1});
    }
  }

  void DrawItem(const StepInstance& instance, Pending current, Callout& callout, std::vector<Pending>& pending) {
    if (IsCallout(instance)) {
      const StepPart* part = instance.parts.size() == 1 ? &instance.parts[0] : nullptr;
      for (const StepPart& candidate : instance.parts) {
        if (candidate.type == "DRAUGHTING_CALLOUT") part = &candidate;
      }
      const StepValue* contents = FirstOfKind(part, StepValue::Kind::List);
      if (!contents || contents->items.empty()) m_file.Warn(Label(instance.id) + ": callout without contents");
      Push(pending, contents, current);
      return;
    }
    if (const StepPart* styled = StyledPart(instance)) {
      // A styled item (annotation occurrence, leader curve, ...): draw its item.
      const StepValue* item = instance.parts.size() == 1 ? Param(styled, 2) : Param(styled, 1);
      if (!RefOf(item)) m_file.Warn(Label(instance.id) + ": annotation occurrence without an item");
      Push(pending, item, current);
      return;
    }
    if (const StepPart* repositioned = instance.Find("REPOSITIONED_TESSELLATED_ITEM")) {
      Placement local;
      if (PlacementOf(RefOf(FirstOfKind(repositioned, StepValue::Kind::Reference)), local)) {
        current.placement = current.placed ? local.Within(current.placement) : local;
        current.placed = true;
        if (!callout.hasPlane) {
          callout.hasPlane = true;
          callout.plane = current.placement;
        }
      }
    }
    if (const StepPart* set = instance.Find("TESSELLATED_GEOMETRIC_SET")) {
      const StepValue* children = FirstOfKind(set, StepValue::Kind::List);
      if (!children || children->items.empty()) m_file.Warn(Label(instance.id) + ": empty tessellated geometric set");
      Push(pending, children, current);
      return;
    }
    if (const StepPart* curves = instance.Find("TESSELLATED_CURVE_SET")) {
      DrawCurveSet(instance.id, *curves, current, callout);
      return;
    }
    if (const StepPart* surface = instance.Find("COMPLEX_TRIANGULATED_SURFACE_SET")) {
      callout.glyphTriangles += CountStripsAndFans(*surface);
      AddGlyphPoints(*surface, current);
      if (!callout.hasMeaning) KeepGlyphs(instance.id, current, callout);
      return;
    }
    if (const StepPart* surface = instance.Find("TRIANGULATED_SURFACE_SET")) {
      const StepValue* triangles = LastList(*surface);
      callout.glyphTriangles += triangles ? static_cast<long long>(triangles->items.size()) : 0;
      AddGlyphPoints(*surface, current);
      if (!callout.hasMeaning) KeepGlyphs(instance.id, current, callout);
      return;
    }
    for (const char* set : {"GEOMETRIC_CURVE_SET", "GEOMETRIC_SET", "ANNOTATION_FILL_AREA"}) {
      if (const StepPart* part = instance.Find(set)) {
        Push(pending, FirstOfKind(part, StepValue::Kind::List), current);
        return;
      }
    }
    if (const StepPart* polyline = instance.Find("POLYLINE")) {
      DrawPolyline(instance.id, *polyline, current, callout);
      return;
    }
    if (const StepPart* trimmed = instance.Find("TRIMMED_CURVE")) {
      DrawTrimmedLine(instance.id, *trimmed, current, callout);
      return;
    }
    ++m_skippedTypes[instance.parts.empty() ? std::string("?") : instance.parts.front().type];
  }

  static const StepPart* StyledPart(const StepInstance& instance) {
    if (const StepPart* part = instance.Find("STYLED_ITEM")) return part;
    if (instance.parts.size() != 1) return nullptr;
    const std::string& type = instance.parts[0].type;
    static const char* const kStyled[] = {"OCCURRENCE", "LEADER_CURVE", "DIMENSION_CURVE", "PROJECTION_CURVE",
                                          "TERMINATOR_SYMBOL", "LEADER_TERMINATOR", "DIMENSION_CURVE_TERMINATOR",
                                          "OVER_RIDING_STYLED_ITEM", "CONTEXT_DEPENDENT_OVER_RIDING_STYLED_ITEM"};
    for (const char* suffix : kStyled) {
      if (EndsWith(type, suffix)) return &instance.parts[0];
    }
    return nullptr;
  }

  static const StepValue* LastList(const StepPart& part) {
    for (auto it = part.params.rbegin(); it != part.params.rend(); ++it) {
      if (it->IsList()) return &*it;
    }
    return nullptr;
  }

  // Triangles of the strips and fans of a complex triangulated set: the last
  // two lists of its own attributes, n - 2 triangles for n indices.
  static long long CountStripsAndFans(const StepPart& part) {
    long long count = 0;
    int lists = 0;
    for (auto it = part.params.rbegin(); it != part.params.rend() && lists < 2; ++it) {
      if (!it->IsList()) continue;
      ++lists;
      for (const StepValue& run : it->items) {
        if (run.IsList() && run.items.size() >= 3) count += static_cast<long long>(run.items.size()) - 2;
      }
    }
    return count;
  }

  // A set of a few points is an arrowhead or another filled marker, which can
  // stand far from the text: it counts toward the text's box only when the
  // callout has no larger set.
  void AddGlyphPoints(const StepPart& surface, const Pending& current) {
    constexpr size_t kMarkerPoints = 6;
    const std::vector<Vec3>* coordinates = Coordinates(RefOf(FirstOfKind(&surface, StepValue::Kind::Reference)));
    if (!coordinates) return;
    std::vector<Vec3>& points = coordinates->size() <= kMarkerPoints ? m_markerPoints : m_glyphPoints;
    for (const Vec3& p : *coordinates) {
      if (IsFinite(p)) points.push_back(Place(current, p));
    }
  }

  // The triangles of a set of filled glyphs, placed in the model and added to
  // the annotation's glyph mesh; a malformed set is skipped with a warning.
  void KeepGlyphs(long long id, const Pending& current, Callout& callout) {
    TessellatedFace set;
    if (!DecodeTessellatedFace(m_file, id, set)) return;
    TessellatedFace& glyphs = callout.glyphs;
    if (glyphs.id == 0) glyphs.id = id;
    const int base = static_cast<int>(glyphs.points.size() / 3);
    for (std::size_t i = 0; i + 2 < set.points.size(); i += 3) {
      const Vec3 p = Place(current, {set.points[i], set.points[i + 1], set.points[i + 2]});
      glyphs.points.insert(glyphs.points.end(), {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
    }
    for (int index : set.triangles) glyphs.triangles.push_back(base + index);
  }

  // Texts are drawn at any angle in their plane, so the box is taken along
  // the glyphs' own long axis (their principal axis): a box along the plane's
  // axes would give a slanted line of text the height of its length.
  void SetGlyphBox(Callout& callout) {
    const std::vector<Vec3>& points = m_glyphPoints.empty() ? m_markerPoints : m_glyphPoints;
    if (!callout.hasPlane || points.empty()) return;
    std::vector<std::pair<double, double>> uv;
    uv.reserve(points.size());
    double meanU = 0.0, meanV = 0.0;
    for (const Vec3& p : points) {
      double u = 0.0, v = 0.0;
      callout.plane.ToPlane(p, u, v);
      uv.emplace_back(u, v);
      meanU += u;
      meanV += v;
    }
    meanU /= static_cast<double>(uv.size());
    meanV /= static_cast<double>(uv.size());
    double suu = 0.0, svv = 0.0, suv = 0.0;
    for (const auto& [u, v] : uv) {
      suu += (u - meanU) * (u - meanU);
      svv += (v - meanV) * (v - meanV);
      suv += (u - meanU) * (v - meanV);
    }
    SetGlyphAxis(callout, suu, svv, suv);
    const double au = callout.glyphAxisU, av = callout.glyphAxisV;
    bool first = true;
    for (const auto& [u, v] : uv) {
      const double along = u * au + v * av;
      const double across = -u * av + v * au;
      if (first) {
        callout.glyphMinAlong = callout.glyphMaxAlong = along;
        callout.glyphMinAcross = callout.glyphMaxAcross = across;
        first = false;
      }
      callout.glyphMinAlong = std::min(callout.glyphMinAlong, along);
      callout.glyphMaxAlong = std::max(callout.glyphMaxAlong, along);
      callout.glyphMinAcross = std::min(callout.glyphMinAcross, across);
      callout.glyphMaxAcross = std::max(callout.glyphMaxAcross, across);
    }
    callout.hasGlyphBox = true;
  }

  // The principal axis of the glyph points' spread when one way is clearly
  // longer (four times the variance, twice the extent), pointing left to right (or upwards when
  // vertical) so the text never reads upside down; the plane's x otherwise.
  static void SetGlyphAxis(Callout& callout, double suu, double svv, double suv) {
    const double half = 0.5 * (suu - svv);
    const double root = std::sqrt(half * half + suv * suv);
    const double larger = 0.5 * (suu + svv) + root, smaller = 0.5 * (suu + svv) - root;
    callout.glyphAxisU = 1.0;
    callout.glyphAxisV = 0.0;
    if (!std::isfinite(root) || root <= 0.0 || larger < 4.0 * smaller) return;
    double angle = 0.5 * std::atan2(2.0 * suv, suu - svv);
    // Stacked tolerances and descenders tilt the spread a little off the
    // line's true direction; texts within a few degrees of an axis of the
    // plane are taken to run along it.
    constexpr double kQuarterTurn = 1.5707963267948966, kSnap = 0.15;
    const double nearestAxis = std::round(angle / kQuarterTurn) * kQuarterTurn;
    if (std::fabs(angle - nearestAxis) <= kSnap) angle = nearestAxis;
    double au = std::cos(angle), av = std::sin(angle);
    if (std::fabs(au) < 1e-12) au = 0.0;
    if (std::fabs(av) < 1e-12) av = 0.0;
    if (au < -1e-9 || (std::fabs(au) <= 1e-9 && av < 0.0)) {
      au = -au;
      av = -av;
    }
    callout.glyphAxisU = au;
    callout.glyphAxisV = av;
  }

  Vec3 Place(const Pending& current, const Vec3& p) const {
    return current.placed ? current.placement.ToModel(p) : p;
  }

  void DrawCurveSet(long long id, const StepPart& part, const Pending& current, Callout& callout) {
    const std::vector<Vec3>* coordinates = Coordinates(RefOf(FirstOfKind(&part, StepValue::Kind::Reference)));
    const StepValue* strips = LastList(part);
    if (!coordinates || !strips || strips->items.empty()) {
      m_file.Warn(Label(id) + ": curve set without coordinates or curves, skipped");
      return;
    }
    std::size_t index = 0;
    for (const StepValue& strip : strips->items) {
      ++index;
      std::vector<Vec3> points;
      bool valid = strip.IsList() && strip.items.size() >= 2;
      for (std::size_t k = 0; valid && k < strip.items.size(); ++k) {
        const StepValue& number = strip.items[k];
        const double raw = number.kind == StepValue::Kind::Integer ? number.number : 0.0;
        valid = raw >= 1.0 && raw <= static_cast<double>(coordinates->size());
        if (!valid) break;
        const Vec3& p = (*coordinates)[static_cast<std::size_t>(raw) - 1];
        valid = IsFinite(p);
        points.push_back(Place(current, p));
      }
      if (!valid) {
        m_file.Warn(Label(id) + ": curve " + std::to_string(index) +
                    " has an index outside its coordinates, a non-finite point or fewer than 2 points, skipped");
        continue;
      }
      AddPolyline(callout, std::move(points));
    }
  }

  void DrawPolyline(long long id, const StepPart& part, const Pending& current, Callout& callout) {
    const StepValue* refs = FirstOfKind(&part, StepValue::Kind::List);
    std::vector<Vec3> points;
    bool valid = refs && refs->items.size() >= 2;
    for (std::size_t k = 0; valid && k < refs->items.size(); ++k) {
      Vec3 p;
      valid = Point(RefOf(&refs->items[k]), p);
      points.push_back(Place(current, p));
    }
    if (!valid) {
      m_file.Warn(Label(id) + ": polyline with a missing or invalid point, skipped");
      return;
    }
    AddPolyline(callout, std::move(points));
  }

  // A trimmed line between two cartesian trimming points; other trimmed
  // curves are counted as not drawn.
  void DrawTrimmedLine(long long id, const StepPart& part, const Pending& current, Callout& callout) {
    // name, basis_curve, trim_1, trim_2, sense_agreement, master_representation
    const StepInstance* basis = m_file.Get(RefOf(Param(&part, 1)));
    Vec3 ends[2];
    bool valid = basis && basis->Is("LINE");
    for (int k = 0; valid && k < 2; ++k) {
      const StepValue* trim = Param(&part, 2 + static_cast<std::size_t>(k));
      valid = false;
      if (trim && trim->IsList()) {
        for (const StepValue& select : trim->items) {
          if (select.kind == StepValue::Kind::Reference && Point(select.reference, ends[k])) valid = true;
        }
      }
    }
    if (!valid) {
      ++m_skippedTypes["TRIMMED_CURVE"];
      return;
    }
    AddPolyline(callout, {Place(current, ends[0]), Place(current, ends[1])});
    (void)id;
  }

  static void AddPolyline(Callout& callout, std::vector<Vec3> points) {
    callout.polylines.push_back(std::move(points));
    callout.roles.push_back(Callout::Role::Drawing);
  }

  // ---- values ----
  bool MeasureValue(long long id, double& value, std::string* name = nullptr) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance) return false;
    bool found = false;
    for (const StepPart& part : instance->parts) {
      if (name && (part.type == "REPRESENTATION_ITEM" || instance->parts.size() == 1)) {
        const StepValue* first = Param(&part, 0);
        if (first && first->kind == StepValue::Kind::String) *name = first->text;
      }
      if (found) continue;
      for (const StepValue& param : part.params) {
        if (param.kind == StepValue::Kind::Typed && NumberOf(&param, value)) {
          found = true;
          break;
        }
      }
      if (!found && EndsWith(part.type, "MEASURE_WITH_UNIT") && NumberOf(Param(&part, 0), value)) found = true;
    }
    return found;
  }

  void DecodeTolerances() {
    for (long long id : m_file.FindWhere(IsGeometricTolerance)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance) continue;
      const StepPart* part = instance->Find("GEOMETRIC_TOLERANCE");
      if (!part && instance->parts.size() == 1 && IsGeometricTolerance(instance->parts[0].type)) part = &instance->parts[0];
      if (!part) continue;
      // name, description, magnitude, toleranced_shape_aspect
      ToleranceValue tolerance;
      const StepValue* name = Param(part, 0);
      if (name && name->kind == StepValue::Kind::String) tolerance.name = name->text;
      if (!MeasureValue(RefOf(Param(part, 2)), tolerance.value)) {
        m_file.Warn(Label(id) + " GEOMETRIC_TOLERANCE: without a readable magnitude, no value");
        continue;
      }
      tolerance.unit = UnitOfMeasure(m_file, RefOf(Param(part, 2)));
      const StepInstance* aspect = m_file.Get(RefOf(Param(part, 3)));
      tolerance.allAround = aspect && aspect->Is("ALL_AROUND_SHAPE_ASPECT");
      tolerance.allOver = aspect && aspect->Is("PRODUCT_DEFINITION_SHAPE");
      m_data.tolerances[id] = tolerance;
    }
  }

  void DecodeDimensions() {
    for (long long id : m_file.FindAll("DIMENSIONAL_CHARACTERISTIC_REPRESENTATION")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("DIMENSIONAL_CHARACTERISTIC_REPRESENTATION") : nullptr;
      const long long dimension = RefOf(Param(part, 0));
      const StepInstance* representation = m_file.Get(RefOf(Param(part, 1)));
      const StepPart* repPart = representation && !representation->parts.empty() ? &representation->parts[0] : nullptr;
      const StepValue* items = FirstOfKind(repPart, StepValue::Kind::List);
      if (!dimension || !items) {
        m_file.Warn(Label(id) + " DIMENSIONAL_CHARACTERISTIC_REPRESENTATION: without dimension or items, skipped");
        continue;
      }
      DimensionValue& value = m_data.dimensions[dimension];
      for (const StepValue& item : items->items) {
        double number = 0.0;
        std::string name;
        if (ReadDimensionNotes(dimension, RefOf(&item), value)) continue;
        if (!MeasureValue(RefOf(&item), number, &name)) continue;
        if (!value.unit.IsKnown()) value.unit = UnitOfMeasure(m_file, RefOf(&item));
        if (value.decimals < 0) value.decimals = ValueDecimals(m_file, RefOf(&item));
        if (name == "upper limit") {
          value.hasLimits = true;
          value.upperLimit = number;
        } else if (name == "lower limit") {
          value.hasLimits = true;
          value.lowerLimit = number;
        } else if (!value.hasNominal) {
          value.hasNominal = true;
          value.nominal = number;
        }
      }
    }
    for (long long id : m_file.FindAll("PLUS_MINUS_TOLERANCE")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("PLUS_MINUS_TOLERANCE") : nullptr;
      // range, toleranced_dimension
      const StepInstance* range = m_file.Get(RefOf(Param(part, 0)));
      const StepPart* bounds = range ? range->Find("TOLERANCE_VALUE") : nullptr;
      const long long dimension = RefOf(Param(part, 1));
      if (const StepPart* fit = range && dimension ? range->Find("LIMITS_AND_FITS") : nullptr) {
        m_data.dimensions[dimension].fitClass = FitClass(*fit);
        continue;
      }
      double lower = 0.0, upper = 0.0;
      if (!bounds || !dimension || !MeasureValue(RefOf(Param(bounds, 0)), lower) ||
          !MeasureValue(RefOf(Param(bounds, 1)), upper)) {
        continue;  // limits-and-fits ranges and the like carry no plus/minus values
      }
      DimensionValue& value = m_data.dimensions[dimension];
      value.hasTolerance = true;
      const MeasureUnit lowerUnit = UnitOfMeasure(m_file, RefOf(Param(bounds, 0)));
      const MeasureUnit upperUnit = UnitOfMeasure(m_file, RefOf(Param(bounds, 1)));
      if (!value.unit.IsKnown()) value.unit = upperUnit.IsKnown() ? upperUnit : lowerUnit;
      value.lowerTolerance = ConvertMeasure(lower, lowerUnit, value.unit);
      value.upperTolerance = ConvertMeasure(upper, upperUnit, value.unit);
    }
  }

  // A dimension's notes among its representation's items: a
  // DESCRIPTIVE_REPRESENTATION_ITEM('dimensional note', description), given
  // plainly or as an element of a COMPOUND_REPRESENTATION_ITEM(name,
  // SET_REPRESENTATION_ITEM((...))); 'theoretical' makes it basic,
  // 'auxiliary' a reference dimension, anything else is a modifier. False
  // for items of other kinds.
  bool ReadDimensionNotes(long long dimension, long long id, DimensionValue& value) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance) return false;
    if (const StepPart* compound = instance->Find("COMPOUND_REPRESENTATION_ITEM")) {
      const StepValue* elements = Param(compound, 1);
      if (elements && elements->kind == StepValue::Kind::Typed && elements->items.size() == 1) {
        elements = &elements->items[0];
      }
      if (!elements || !elements->IsList()) {
        m_file.Warn(Label(id) + " COMPOUND_REPRESENTATION_ITEM: the notes of dimension " + Label(dimension) +
                    " are no list, left out");
        return true;
      }
      for (const StepValue& element : elements->items) {
        const long long note = RefOf(&element);
        const StepInstance* item = m_file.Get(note);
        if (!item || !item->Find("DESCRIPTIVE_REPRESENTATION_ITEM")) {
          m_file.Warn(Label(note) + ": a note of dimension " + Label(dimension) + " that is no descriptive item, left out");
          continue;
        }
        ReadDimensionNote(dimension, *item, value);
      }
      return true;
    }
    if (!instance->Find("DESCRIPTIVE_REPRESENTATION_ITEM")) return false;
    ReadDimensionNote(dimension, *instance, value);
    return true;
  }

  // DESCRIPTIVE_REPRESENTATION_ITEM(name, description).
  void ReadDimensionNote(long long dimension, const StepInstance& item, DimensionValue& value) {
    const StepValue* description = Param(item.Find("DESCRIPTIVE_REPRESENTATION_ITEM"), 1);
    if (!description || description->kind != StepValue::Kind::String || description->text.empty()) {
      m_file.Warn(Label(item.id) + " DESCRIPTIVE_REPRESENTATION_ITEM: a note of dimension " + Label(dimension) +
                  " without a description, left out");
      return;
    }
    const std::string& note = description->text;
    if (note == "theoretical") {
      value.basic = true;
    } else if (note == "auxiliary") {
      value.reference = true;
    } else if (std::find(value.modifiers.begin(), value.modifiers.end(), note) == value.modifiers.end()) {
      value.modifiers.push_back(note);
    }
  }

  // LIMITS_AND_FITS(form_variance, zone_variance, grade, source): the
  // deviation and grade of a fit ("G6", or "G" and "6").
  static std::string FitClass(const StepPart& fit) {
    const StepValue* form = Param(fit, 0);
    const StepValue* grade = Param(fit, 2);
    std::string text = form && form->kind == StepValue::Kind::String ? form->text : std::string();
    if (grade && grade->kind == StepValue::Kind::String && text.find(grade->text) == std::string::npos) {
      text += grade->text;
    }
    return text;
  }

  void DecodeCameras() {
    const auto isCamera = [](const std::string& type) { return type.rfind("CAMERA_MODEL_D3", 0) == 0; };
    for (long long id : m_file.FindWhere(isCamera)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance || instance->parts.empty()) continue;
      const StepPart* part = instance->Find("CAMERA_MODEL_D3");
      if (!part && instance->parts.size() == 1 && instance->parts[0].type.rfind("CAMERA_MODEL_D3", 0) == 0) {
        part = &instance->parts[0];
      }
      if (!part) continue;
      CameraModel camera;
      camera.id = id;
      camera.name = NameOf(*instance);
      // (name,) view_reference_system, perspective_of_volume
      const std::size_t first = instance->parts.size() == 1 ? 1 : 0;
      if (!PlacementOf(RefOf(Param(part, first)), camera.placement)) {
        m_file.Warn(Label(id) + ": camera without a valid placement, skipped");
        continue;
      }
      const StepInstance* volume = m_file.Get(RefOf(Param(part, first + 1)));
      if (const StepPart* view = volume ? volume->Find("VIEW_VOLUME") : nullptr) {
        // projection_type, projection_point, view_plane_distance, front_plane_distance, front_plane_clipping,
        // back_plane_distance, back_plane_clipping, view_volume_sides_clipping, view_window
        const StepValue* projection = Param(view, 0);
        camera.parallel = !(projection && projection->kind == StepValue::Kind::Enumeration && projection->text == "CENTRAL");
        NumberOf(Param(view, 2), camera.viewPlaneDistance);
        const StepInstance* window = m_file.Get(RefOf(Param(view, 8)));
        if (const StepPart* box = window ? window->Find("PLANAR_BOX") : nullptr) {
          camera.hasWindow = NumberOf(Param(box, 1), camera.windowWidth) && NumberOf(Param(box, 2), camera.windowHeight);
        }
      }
      if (instance->parts.size() == 1 && part->type == "CAMERA_MODEL_D3_MULTI_CLIPPING") {
        // name, view_reference_system, perspective_of_volume, shape_clipping
        ClippingPlanes(id, Param(part, 3), camera.clippingPlanes);
      }
      m_data.cameras.push_back(camera);
    }
    ShownAnnotations();
  }

  // The planes of a clipping, flattened through its unions and
  // intersections; each instance once, however deep or looped.
  void ClippingPlanes(long long cameraId, const StepValue* clipping, std::vector<Placement>& planes) {
    std::vector<std::pair<long long, int>> pending;
    const auto push = [&pending](const StepValue* list, int depth) {
      if (!list || !list->IsList()) return;
      for (auto it = list->items.rbegin(); it != list->items.rend(); ++it) {
        if (it->kind == StepValue::Kind::Reference) pending.emplace_back(it->reference, depth);
      }
    };
    push(clipping, 0);
    std::set<long long> seen;
    while (!pending.empty()) {
      const auto [id, depth] = pending.back();
      pending.pop_back();
      if (!seen.insert(id).second) continue;
      const StepInstance* instance = m_file.Get(id);
      if (!instance || depth > kMaxItemDepth) {
        m_file.Warn(Label(cameraId) + ": clipping " + Label(id) + " missing, unreadable or nested too deeply, skipped");
        continue;
      }
      if (const StepPart* plane = instance->Find("PLANE")) {
        Placement placement;
        if (PlacementOf(RefOf(Param(plane, 1)), placement)) planes.push_back(placement);
        continue;
      }
      const StepPart* part = instance->parts.size() == 1 ? &instance->parts[0] : nullptr;
      if (part && (part->type == "CAMERA_MODEL_D3_MULTI_CLIPPING_UNION" ||
                   part->type == "CAMERA_MODEL_D3_MULTI_CLIPPING_INTERSECTION")) {
        push(Param(part, 1), depth + 1);  // name, shape_clipping
        continue;
      }
      m_file.Warn(Label(cameraId) + ": clipping " + Label(id) + " is neither a plane nor a union or intersection, skipped");
    }
  }

  // The items of a draughting model (a simple DRAUGHTING_MODEL or one part of
  // a complex instance with REPRESENTATION); null when it has none.
  static const StepValue* ModelItems(const StepInstance& model, std::string& name) {
    const StepPart* part = model.parts.size() == 1 ? &model.parts[0] : model.Find("REPRESENTATION");
    const StepValue* first = Param(part, 0);
    if (first && first->kind == StepValue::Kind::String) name = first->text;
    const StepValue* items = Param(part, 1);
    return items && items->IsList() ? items : nullptr;
  }

  // For each camera, the draughting model that holds it and the annotations
  // that model shows: its items that are annotations, and the annotations
  // its annotation planes hold.
  void ShownAnnotations() {
    if (m_data.cameras.empty()) return;
    std::unordered_map<long long, CameraModel*> cameras;
    for (CameraModel& camera : m_data.cameras) cameras.emplace(camera.id, &camera);
    std::set<long long> annotations;
    for (const Callout& callout : m_data.callouts) annotations.insert(callout.id);
    const auto isModel = [](const std::string& type) { return type == "DRAUGHTING_MODEL"; };
    for (long long id : m_file.FindWhere(isModel)) {
      const StepInstance* model = m_file.Get(id);
      std::string name;
      const StepValue* items = model ? ModelItems(*model, name) : nullptr;
      if (!items) continue;
      CameraModel* camera = nullptr;
      for (const StepValue& item : items->items) {
        auto found = cameras.find(RefOf(&item));
        if (found != cameras.end() && found->second->draughtingModel == 0) camera = found->second;
      }
      if (!camera) continue;
      camera->draughtingModel = id;
      camera->draughtingModelName = name;
      std::set<long long> listed;
      const auto show = [&](long long annotation) {
        if (annotations.count(annotation) && listed.insert(annotation).second) camera->shown.push_back(annotation);
      };
      std::set<long long> shapes;
      for (const StepValue& item : items->items) {
        const long long itemId = RefOf(&item);
        show(itemId);
        const StepInstance* plane = annotations.count(itemId) ? nullptr : m_file.Get(itemId);
        const StepPart* planePart = plane ? plane->Find("ANNOTATION_PLANE") : nullptr;
        const StepValue* elements = Param(planePart, 3);  // name, styles, item, elements
        if (plane && !planePart) AddShownShape(*plane, *camera, shapes);
        if (!elements || !elements->IsList()) continue;
        for (const StepValue& element : elements->items) show(RefOf(&element));
      }
    }
  }

  // A draughting model's item that is neither an annotation, a plane of
  // annotations nor a camera: the representation a MAPPED_ITEM(name,
  // mapping_source, mapping_target) maps through its REPRESENTATION_MAP
  // (mapping_origin, mapped_representation), else the item itself. Placements
  // are no geometry to show.
  void AddShownShape(const StepInstance& item, CameraModel& camera, std::set<long long>& shapes) {
    if (item.parts.empty() || item.Is("AXIS2_PLACEMENT_3D") || item.parts.front().type.rfind("CAMERA_MODEL", 0) == 0) {
      return;
    }
    const StepPart* mapped = item.Find("MAPPED_ITEM");
    if (!mapped) {
      if (shapes.insert(item.id).second) camera.shownShapes.push_back(item.id);
      return;
    }
    const StepInstance* map = m_file.Get(RefOf(Param(mapped, 1)));
    const long long representation = RefOf(Param(map ? map->Find("REPRESENTATION_MAP") : nullptr, 1));
    if (representation <= 0) {
      m_file.Warn(Label(camera.id) + ": the shape " + Label(item.id) + " of its view maps no representation, left out");
      return;
    }
    // The product whose shape the representation is stands for it too:
    // the reader knows products' shapes, not every representation's.
    std::vector<long long> candidates{representation};
    auto products = ProductsOf().find(representation);
    if (products != ProductsOf().end()) candidates.insert(candidates.end(), products->second.begin(), products->second.end());
    for (long long shape : candidates) {
      if (shapes.insert(shape).second) camera.shownShapes.push_back(shape);
    }
  }

  // The PRODUCT_DEFINITIONs of each shape representation, by the
  // representation's #n: SHAPE_DEFINITION_REPRESENTATION(definition,
  // used_representation) with definition a PRODUCT_DEFINITION_SHAPE(name,
  // description, definition).
  const std::unordered_map<long long, std::vector<long long>>& ProductsOf() {
    if (m_productsIndexed) return m_products;
    m_productsIndexed = true;
    for (long long id : m_file.FindAll("SHAPE_DEFINITION_REPRESENTATION")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("SHAPE_DEFINITION_REPRESENTATION") : nullptr;
      const StepInstance* shape = m_file.Get(RefOf(Param(part, 0)));
      const long long product = RefOf(Param(shape ? shape->Find("PRODUCT_DEFINITION_SHAPE") : nullptr, 2));
      const long long representation = RefOf(Param(part, 1));
      if (product > 0 && representation > 0) m_products[representation].push_back(product);
    }
    return m_products;
  }

  StepFile& m_file;
  PresentationData& m_data;
  std::unordered_map<long long, std::vector<Vec3>> m_coordinates;
  std::unordered_map<long long, Placement> m_planes;
  std::unordered_map<long long, std::vector<long long>> m_associations;
  std::unordered_map<std::string, long long> m_byName;
  bool m_namesIndexed = false;
  std::map<std::string, int> m_skippedTypes;
  std::vector<Vec3> m_glyphPoints;   // of the callout being drawn, in model coordinates
  std::vector<Vec3> m_markerPoints;  // of its small filled sets (arrowheads), likewise
  std::unordered_map<long long, long long> m_representations;
  bool m_representationsIndexed = false;
  std::unordered_map<long long, std::vector<long long>> m_featureDatums;  // datum feature -> its datums
  bool m_featureDatumsIndexed = false;
  std::unordered_map<long long, std::vector<long long>> m_compositeRows;  // upper tolerance -> the rows below it
  bool m_compositesIndexed = false;
  std::set<long long> m_heldItems;  // every item the annotations decoded so far walked through
  std::unordered_map<long long, std::vector<long long>> m_products;  // shape representation -> its products
  bool m_productsIndexed = false;
};

// The plane of a callout drawn in model coordinates with neither placement
// nor annotation plane: the plane its straight pieces lie in, its x axis the
// direction that most of them run along or across (a frame's lines do).
// False when the pieces do not lie in one plane.
bool PlaneOfDrawing(const Callout& callout, Placement& plane) {
  std::vector<Vec3> directions;
  for (const std::vector<Vec3>& line : callout.polylines) {
    for (std::size_t k = 1; k < line.size() && directions.size() < kMaxFrameCandidates; ++k) {
      Vec3 d = Sub(line[k], line[k - 1]);
      if (Normalize(d)) directions.push_back(d);
    }
  }
  const double parallel = 1.0 - 1e-9;
  std::size_t bestCount = 0;
  Vec3 bestX, bestY;
  // Candidates among the first pieces only: the search stays linear in the drawing.
  for (std::size_t c = 0; c < directions.size() && c < 64; ++c) {
    std::size_t count = 0;
    Vec3 across;
    bool hasAcross = false;
    for (const Vec3& d : directions) {
      const double cosine = std::fabs(Dot(d, directions[c]));
      if (cosine >= parallel) ++count;
      if (cosine <= 1e-9) {
        ++count;
        if (!hasAcross) across = d, hasAcross = true;
      }
    }
    if (hasAcross && count > bestCount) {
      bestCount = count;
      bestX = directions[c];
      bestY = across;
    }
  }
  if (bestCount == 0) return false;
  Vec3 z = Cross(bestX, bestY);
  if (!Normalize(z)) return false;
  // The drawing does not say which way its text reads or faces: take the
  // senses whose largest component is positive, which is right for drawings
  // in the model's principal planes.
  const auto positive = [](Vec3 v) {
    const double largest = std::fabs(v.x) >= std::fabs(v.y) && std::fabs(v.x) >= std::fabs(v.z)
                               ? v.x
                               : (std::fabs(v.y) >= std::fabs(v.z) ? v.y : v.z);
    return largest < 0.0 ? Scale(v, -1.0) : v;
  };
  bestX = positive(bestX);
  z = positive(z);
  const Vec3 origin = callout.polylines.front().front();
  double extent = 0.0, offPlane = 0.0;
  for (const std::vector<Vec3>& line : callout.polylines) {
    for (const Vec3& p : line) {
      const Vec3 d = Sub(p, origin);
      extent = std::max(extent, std::sqrt(Dot(d, d)));
      offPlane = std::max(offPlane, std::fabs(Dot(d, z)));
    }
  }
  if (offPlane > 1e-6 * extent + 1e-9) return false;
  plane.origin = origin;
  plane.x = bestX;
  plane.z = z;
  plane.y = Cross(z, bestX);
  return true;
}

// A straight piece of a callout's drawing, in plane coordinates.
struct PlaneSegment {
  std::size_t polyline;
  double u0, v0, u1, v1;
};

struct FrameSearch {
  const Callout& callout;
  bool alongY;
  double tolerance;
  std::vector<std::vector<std::pair<double, double>>> planePoints;

  FrameSearch(const Callout& c, bool y) : callout(c), alongY(y), tolerance(0.0) {
    double extent = 0.0;
    planePoints.resize(c.polylines.size());
    for (std::size_t i = 0; i < c.polylines.size(); ++i) {
      for (const Vec3& p : c.polylines[i]) {
        double u = 0.0, v = 0.0;
        c.plane.ToPlane(p, u, v);
        if (alongY) {
          const double reading = v;
          v = -u;
          u = reading;
        }
        planePoints[i].emplace_back(u, v);
        extent = std::max({extent, std::fabs(u), std::fabs(v)});
      }
    }
    tolerance = 1e-6 * extent + 1e-9;
  }

  bool Horizontal(const PlaneSegment& s) const {
    return std::fabs(s.v1 - s.v0) <= tolerance && std::fabs(s.u1 - s.u0) > tolerance;
  }
  bool Vertical(const PlaneSegment& s) const {
    return std::fabs(s.u1 - s.u0) <= tolerance && std::fabs(s.v1 - s.v0) > tolerance;
  }

  std::vector<PlaneSegment> Segments() const {
    std::vector<PlaneSegment> segments;
    for (std::size_t i = 0; i < planePoints.size(); ++i) {
      for (std::size_t k = 1; k < planePoints[i].size(); ++k) {
        segments.push_back({i, planePoints[i][k - 1].first, planePoints[i][k - 1].second, planePoints[i][k].first,
                            planePoints[i][k].second});
      }
    }
    return segments;
  }

  // Pairs of horizontal lines over the same span, with vertical lines from
  // one to the other at both ends: a frame, its borders where the verticals stand.
  std::vector<CalloutFrame> Find() const {
    const std::vector<PlaneSegment> segments = Segments();
    std::vector<const PlaneSegment*> horizontals, verticals;
    for (const PlaneSegment& s : segments) {
      if (Horizontal(s)) horizontals.push_back(&s);
      if (Vertical(s)) verticals.push_back(&s);
    }
    std::vector<CalloutFrame> frames;
    if (horizontals.size() > kMaxFrameCandidates || verticals.size() > kMaxFrameCandidates) return frames;
    // By u, so that a frame looks only at the verticals between its ends.
    std::sort(verticals.begin(), verticals.end(),
              [](const PlaneSegment* a, const PlaneSegment* b) { return a->u0 < b->u0; });
    // A frame drawn as abutting boxes has a top and a bottom line per box:
    // pieces that continue one another along one line are joined into the
    // frame's whole line, and tried before the pieces.
    std::vector<Line> lines = JoinedLines(horizontals);
    for (std::size_t i = 0; i < horizontals.size(); ++i) lines.push_back({*horizontals[i], {i}});
    // A line is the top of one frame at most and the bottom of one at most:
    // the frames of a composite tolerance, stacked, share a line.
    std::vector<bool> usedAsTop(horizontals.size(), false), usedAsBottom(horizontals.size(), false);
    const auto free = [](const Line& line, const std::vector<bool>& used) {
      return std::none_of(line.pieces.begin(), line.pieces.end(), [&used](std::size_t piece) { return used[piece]; });
    };
    // Only lines with the same ends can pair: each line meets those whose
    // left end is at its own, found in the lines sorted by left end, in the
    // order of `lines`.
    const auto leftOf = [&lines](std::size_t i) { return std::min(lines[i].segment.u0, lines[i].segment.u1); };
    const auto rightOf = [&lines](std::size_t i) { return std::max(lines[i].segment.u0, lines[i].segment.u1); };
    std::vector<std::size_t> byLeft(lines.size());
    for (std::size_t i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](std::size_t a, std::size_t b) { return leftOf(a) < leftOf(b); });
    std::vector<std::size_t> partners;
    for (std::size_t t = 0; t < lines.size(); ++t) {
      const Line& topLine = lines[t];
      if (!free(topLine, usedAsTop)) continue;
      auto first = std::lower_bound(byLeft.begin(), byLeft.end(), leftOf(t) - tolerance,
                                    [&](std::size_t i, double value) { return leftOf(i) < value; });
      partners.clear();
      for (auto it = first; it != byLeft.end() && leftOf(*it) <= leftOf(t) + tolerance; ++it) {
        if (*it != t && std::fabs(rightOf(*it) - rightOf(t)) <= tolerance) partners.push_back(*it);
      }
      std::sort(partners.begin(), partners.end());
      for (std::size_t b : partners) {
        const Line& bottomLine = lines[b];
        if (!free(topLine, usedAsTop) || !free(bottomLine, usedAsBottom)) continue;
        CalloutFrame frame;
        if (!FrameBetween(topLine.segment, bottomLine.segment, verticals, frame)) continue;
        frame.boxes = frame.boxes || topLine.pieces.size() > 1 || bottomLine.pieces.size() > 1;
        for (std::size_t piece : topLine.pieces) usedAsTop[piece] = true;
        for (std::size_t piece : bottomLine.pieces) usedAsBottom[piece] = true;
        frames.push_back(frame);
      }
    }
    return frames;
  }

  // A horizontal line of the drawing: one piece, or pieces joined end to end.
  struct Line {
    PlaneSegment segment;             // from left (u0) to right (u1)
    std::vector<std::size_t> pieces;  // indices of its pieces among the horizontals
  };

  // The lines of two pieces or more that continue one another: pieces at one
  // height, each starting where the one before ends (or before), left to
  // right; every such run, longest first, since the boxes of one frame can
  // continue into those of the next (a composite's shared cell). A height
  // with more pieces than a frame has boxes is text, not worth the runs.
  std::vector<Line> JoinedLines(const std::vector<const PlaneSegment*>& horizontals) const {
    constexpr std::size_t kMaxPiecesInARow = 32;
    std::vector<std::size_t> order(horizontals.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&horizontals](std::size_t a, std::size_t b) {
      return horizontals[a]->v0 < horizontals[b]->v0;
    });
    const auto leftOf = [&horizontals](std::size_t i) { return std::min(horizontals[i]->u0, horizontals[i]->u1); };
    const auto rightOf = [&horizontals](std::size_t i) { return std::max(horizontals[i]->u0, horizontals[i]->u1); };
    std::vector<Line> joined;
    for (std::size_t first = 0; first < order.size();) {
      std::size_t last = first + 1;
      while (last < order.size() && horizontals[order[last]]->v0 - horizontals[order[last - 1]]->v0 <= tolerance) ++last;
      std::vector<std::size_t> row(order.begin() + static_cast<std::ptrdiff_t>(first),
                                   order.begin() + static_cast<std::ptrdiff_t>(last));
      first = last;
      if (row.size() < 2 || row.size() > kMaxPiecesInARow) continue;
      std::sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) { return leftOf(a) < leftOf(b); });
      for (std::size_t start = 0; start + 1 < row.size(); ++start) {
        Line line{*horizontals[row[start]], {row[start]}};
        line.segment.u0 = leftOf(row[start]);
        line.segment.u1 = rightOf(row[start]);
        for (std::size_t next = start + 1; next < row.size() && leftOf(row[next]) <= line.segment.u1 + tolerance;
             ++next) {
          line.segment.u1 = std::max(line.segment.u1, rightOf(row[next]));
          line.pieces.push_back(row[next]);
          joined.push_back(line);
          if (joined.size() > kMaxFrameCandidates) return {};
        }
      }
    }
    std::stable_sort(joined.begin(), joined.end(), [](const Line& a, const Line& b) {
      return a.segment.u1 - a.segment.u0 > b.segment.u1 - b.segment.u0;
    });
    return joined;
  }

  // The frame with `top` and `bottom` as its lines, when they span the same
  // length, top above bottom, and verticals from one to the other stand at
  // both ends; its borders where the verticals stand.
  bool FrameBetween(const PlaneSegment& top, const PlaneSegment& bottom, const std::vector<const PlaneSegment*>& verticals,
                    CalloutFrame& frame) const {
    const double left = std::min(top.u0, top.u1), right = std::max(top.u0, top.u1);
    if (!(top.v0 > bottom.v0 + tolerance) || std::fabs(std::min(bottom.u0, bottom.u1) - left) > tolerance ||
        std::fabs(std::max(bottom.u0, bottom.u1) - right) > tolerance)
      return false;
    frame.alongY = alongY;
    frame.top = top.v0;
    frame.bottom = bottom.v0;
    auto first = std::lower_bound(verticals.begin(), verticals.end(), left - tolerance,
                                  [](const PlaneSegment* vertical, double u) { return vertical->u0 < u; });
    for (auto it = first; it != verticals.end() && (*it)->u0 <= right + tolerance; ++it) {
      const PlaneSegment* vertical = *it;
      const double low = std::min(vertical->v0, vertical->v1), high = std::max(vertical->v0, vertical->v1);
      if (std::fabs(low - frame.bottom) <= tolerance && std::fabs(high - frame.top) <= tolerance &&
          vertical->u0 >= left - tolerance && vertical->u0 <= right + tolerance)
        frame.borders.push_back(vertical->u0);
    }
    std::sort(frame.borders.begin(), frame.borders.end());
    std::vector<double> merged;
    for (double u : frame.borders) {
      if (merged.empty() || u - merged.back() > tolerance) merged.push_back(u);
    }
    // Two boxes side by side each draw the border between them.
    frame.boxes = merged.size() < frame.borders.size();
    frame.borders = merged;
    return frame.borders.size() >= 2 && std::fabs(frame.borders.front() - left) <= tolerance &&
           std::fabs(frame.borders.back() - right) <= tolerance;
  }

  bool OnFrame(const PlaneSegment& s, const CalloutFrame& frame) const {
    const double left = frame.borders.front() - tolerance, right = frame.borders.back() + tolerance;
    if (Horizontal(s)) {
      const bool onLine = std::fabs(s.v0 - frame.top) <= tolerance || std::fabs(s.v0 - frame.bottom) <= tolerance;
      return onLine && std::min(s.u0, s.u1) >= left && std::max(s.u0, s.u1) <= right;
    }
    if (!Vertical(s) || std::min(s.v0, s.v1) < frame.bottom - tolerance || std::max(s.v0, s.v1) > frame.top + tolerance)
      return false;
    for (double border : frame.borders) {
      if (std::fabs(s.u0 - border) <= tolerance) return true;
    }
    return false;
  }

  bool Inside(std::size_t polyline, const CalloutFrame& frame) const {
    for (const auto& [u, v] : planePoints[polyline]) {
      if (u < frame.borders.front() - tolerance || u > frame.borders.back() + tolerance ||
          v < frame.bottom - tolerance || v > frame.top + tolerance)
        return false;
    }
    return true;
  }
};

}  // namespace

Vec3 Placement::ToModel(const Vec3& local) const {
  return Add(origin, Add(Scale(x, local.x), Add(Scale(y, local.y), Scale(z, local.z))));
}

void Placement::ToPlane(const Vec3& model, double& u, double& v) const {
  const Vec3 d = Sub(model, origin);
  u = Dot(d, x);
  v = Dot(d, y);
}

Placement Placement::Within(const Placement& parent) const {
  Placement result;
  result.origin = parent.ToModel(origin);
  result.x = Sub(parent.ToModel(x), parent.origin);
  result.y = Sub(parent.ToModel(y), parent.origin);
  result.z = Sub(parent.ToModel(z), parent.origin);
  return result;
}

namespace {

// The rows of a composite frame, stacked, share their first cell (the
// symbol's, as tall as all of them): each row becomes a frame of its own
// with that cell first, so that each tolerance of the composite reads its
// own row. `joined[f]` tells which of `frames` were joined; the rows take
// their place, top row first.
std::vector<CalloutFrame> JoinComposites(const std::vector<CalloutFrame>& frames, double tolerance,
                                         std::vector<bool>& joined) {
  joined.assign(frames.size(), false);
  std::vector<CalloutFrame> result;
  for (std::size_t s = 0; s < frames.size(); ++s) {
    const CalloutFrame& shared = frames[s];
    if (joined[s] || shared.CellCount() != 1) continue;
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < frames.size(); ++r) {
      const CalloutFrame& row = frames[r];
      if (r != s && !joined[r] && row.alongY == shared.alongY &&
          std::fabs(row.borders.front() - shared.borders.back()) <= tolerance && row.top <= shared.top + tolerance &&
          row.bottom >= shared.bottom - tolerance)
        rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end(), [&frames](std::size_t a, std::size_t b) { return frames[a].top > frames[b].top; });
    bool tiles = rows.size() >= 2 && std::fabs(frames[rows.front()].top - shared.top) <= tolerance &&
                 std::fabs(frames[rows.back()].bottom - shared.bottom) <= tolerance;
    for (std::size_t k = 1; tiles && k < rows.size(); ++k) {
      tiles = std::fabs(frames[rows[k - 1]].bottom - frames[rows[k]].top) <= tolerance;
    }
    if (!tiles) continue;
    joined[s] = true;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      joined[rows[k]] = true;
      CalloutFrame row = frames[rows[k]];
      row.borders.insert(row.borders.begin(), shared.borders.front());
      row.boxes = true;
      row.rowAbove = k > 0;
      row.rowBelow = k + 1 < rows.size();
      result.push_back(row);
    }
  }
  for (std::size_t f = 0; f < frames.size(); ++f) {
    if (!joined[f]) result.push_back(frames[f]);
  }
  return result;
}

}  // namespace

void FindFrames(Callout& callout) {
  callout.frames.clear();
  callout.roles.assign(callout.polylines.size(), Callout::Role::Drawing);
  if (!callout.hasPlane) return;
  // A frame read along the plane's x axis also shows as boxes across its y
  // axis, each cell a box of its own; the orientation whose frames have more
  // borders between cells (a composite's rows joined to their shared cell),
  // else more cells, is the frame's own.
  std::pair<std::size_t, std::size_t> bestCells{0, 0};
  std::vector<CalloutFrame> best;
  bool bestAlongY = false;
  for (bool alongY : {false, true}) {
    FrameSearch search(callout, alongY);
    std::vector<CalloutFrame> frames = search.Find();
    std::vector<bool> joined;
    std::pair<std::size_t, std::size_t> cells{0, 0};
    for (const CalloutFrame& frame : JoinComposites(frames, search.tolerance, joined)) {
      cells.first += frame.CellCount() - 1;
      cells.second += frame.CellCount();
    }
    if (cells > bestCells) {
      bestCells = cells;
      best = std::move(frames);
      bestAlongY = alongY;
    }
  }
  if (best.empty()) return;
  FrameSearch search(callout, bestAlongY);
  std::vector<bool> joined;
  std::vector<CalloutFrame> frames = JoinComposites(best, search.tolerance, joined);
  const std::vector<PlaneSegment> segments = search.Segments();
  // Segments come polyline by polyline: where each polyline's start.
  std::vector<std::size_t> firstSegment(callout.polylines.size() + 1, segments.size());
  for (std::size_t k = segments.size(); k-- > 0;) firstSegment[segments[k].polyline] = k;
  for (std::size_t i = callout.polylines.size(); i-- > 0;) firstSegment[i] = std::min(firstSegment[i], firstSegment[i + 1]);
  for (std::size_t i = 0; i < callout.polylines.size(); ++i) {
    for (std::size_t f = 0; f < best.size(); ++f) {
      const CalloutFrame& frame = best[f];
      bool frameLine = callout.polylines[i].size() >= 2;
      for (std::size_t k = firstSegment[i]; k < firstSegment[i + 1] && frameLine; ++k) {
        frameLine = search.OnFrame(segments[k], frame);
      }
      if (frameLine) {
        callout.roles[i] = frame.boxes || joined[f] ? Callout::Role::BoxLine : Callout::Role::FrameLine;
        break;
      }
      if (search.Inside(i, frame)) callout.roles[i] = Callout::Role::CellStroke;
    }
  }
  callout.frames = std::move(frames);
}

namespace {

void FrameAxes(const Callout& callout, const CalloutFrame& frame, Vec3& reading, Vec3& up) {
  reading = frame.alongY ? callout.plane.y : callout.plane.x;
  up = frame.alongY ? Scale(callout.plane.x, -1.0) : callout.plane.y;
}

}  // namespace

namespace {

void ScaleInPlace(Vec3& point, double factor) {
  point.x *= factor;
  point.y *= factor;
  point.z *= factor;
}

void ScaleCallout(Callout& callout, double factor) {
  for (std::vector<Vec3>& polyline : callout.polylines) {
    for (Vec3& point : polyline) ScaleInPlace(point, factor);
  }
  for (float& coordinate : callout.glyphs.points) coordinate = static_cast<float>(coordinate * factor);
  for (double* length : {&callout.glyphMinAlong, &callout.glyphMaxAlong, &callout.glyphMinAcross,
                         &callout.glyphMaxAcross}) {
    *length *= factor;
  }
  ScaleInPlace(callout.plane.origin, factor);
  for (CalloutFrame& frame : callout.frames) {
    for (double& border : frame.borders) border *= factor;
    frame.bottom *= factor;
    frame.top *= factor;
  }
}

void ScaleCamera(CameraModel& camera, double factor) {
  ScaleInPlace(camera.placement.origin, factor);
  camera.viewPlaneDistance *= factor;
  camera.windowWidth *= factor;
  camera.windowHeight *= factor;
  for (Placement& plane : camera.clippingPlanes) ScaleInPlace(plane.origin, factor);
}

}  // namespace

void ScaleLengths(PresentationData& data, double factor) {
  for (Callout& callout : data.callouts) ScaleCallout(callout, factor);
  for (CameraModel& camera : data.cameras) ScaleCamera(camera, factor);
}

std::vector<std::vector<Vec3>> FrameOutline(const Callout& callout, const CalloutFrame& frame) {
  std::vector<std::vector<Vec3>> lines;
  if (!frame.boxes || !callout.hasPlane || frame.CellCount() == 0) return lines;
  Vec3 reading, up;
  FrameAxes(callout, frame, reading, up);
  const auto at = [&](double along, double across) {
    return Add(callout.plane.origin, Add(Scale(reading, along), Scale(up, across)));
  };
  // A row of a composite frame draws its lines from the end of the shared
  // cell where another row lies above or below it.
  const double right = frame.borders.back();
  const double topLeft = frame.borders[frame.rowAbove ? 1 : 0];
  const double bottomLeft = frame.borders[frame.rowBelow ? 1 : 0];
  lines.push_back({at(topLeft, frame.top), at(right, frame.top)});
  lines.push_back({at(bottomLeft, frame.bottom), at(right, frame.bottom)});
  for (double border : frame.borders) lines.push_back({at(border, frame.bottom), at(border, frame.top)});
  return lines;
}

bool PlaceFramedText(const Callout& callout, const CalloutFrame& frame, FramedTextPlacement& placement) {
  if (!callout.hasPlane || frame.CellCount() == 0) return false;
  double narrowest = frame.borders.back() - frame.borders.front();
  for (std::size_t i = 1; i < frame.borders.size(); ++i) {
    narrowest = std::min(narrowest, frame.borders[i] - frame.borders[i - 1]);
  }
  const double height = frame.top - frame.bottom;
  // Close to the left border, so that it is the border nearest to the
  // anchor, which the text split takes for the frame's first.
  const double baseline = 0.2 * height;
  const double indent = std::min(0.2 * height, 0.25 * narrowest);
  Vec3 reading, up;
  FrameAxes(callout, frame, reading, up);
  const Vec3 corner = Add(callout.plane.origin, Add(Scale(reading, frame.borders.front()), Scale(up, frame.bottom)));
  placement.anchor = Add(corner, Add(Scale(reading, indent), Scale(up, baseline)));
  placement.direction = reading;
  placement.normal = callout.plane.z;
  placement.height = 0.4 * height;
  return true;
}

bool PlaceCalloutText(const Callout& callout, FramedTextPlacement& placement) {
  if (!callout.hasPlane) return false;
  for (const CalloutFrame& frame : callout.frames) {
    if (frame.CellCount() >= 2) return PlaceFramedText(callout, frame, placement);
  }
  placement.direction = callout.plane.x;
  placement.normal = callout.plane.z;
  placement.anchor = callout.plane.origin;
  placement.height = 0.0;
  if (callout.hasGlyphBox) {
    const double au = callout.glyphAxisU, av = callout.glyphAxisV;
    const Vec3 origin = callout.plane.ToModel({0.0, 0.0, 0.0});
    const Vec3 tip = callout.plane.ToModel({au, av, 0.0});
    placement.direction = {tip.x - origin.x, tip.y - origin.y, tip.z - origin.z};
    const double along = callout.glyphMinAlong, across = callout.glyphMinAcross;
    placement.anchor = callout.plane.ToModel({along * au - across * av, along * av + across * au, 0.0});
    placement.height = callout.glyphMaxAcross - callout.glyphMinAcross;
    placement.length = callout.glyphMaxAlong - callout.glyphMinAlong;
  }
  return true;
}

void DecodePresentation(StepFile& file, PresentationData& data) {
  Decoder decoder(file, data);
  decoder.Run();
}

}  // namespace qelt_step
