#include "QELTStepTessellation.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>
#include <utility>

namespace qelt_step {

namespace {

// A style chain (styled item, assignment, usage, side style, fill area,
// fill colour, colour) is a handful of instances; the search for a colour
// gives up after this many.
constexpr int kMaxStyleVisits = 64;

std::string NumberText(double number) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", number);
  return text;
}

bool IsFaceType(const std::string& type) {
  return type == "TRIANGULATED_FACE" || type == "COMPLEX_TRIANGULATED_FACE" || type == "TRIANGULATED_SURFACE_SET" ||
         type == "COMPLEX_TRIANGULATED_SURFACE_SET";
}

void CollectRefs(const StepValue& value, std::vector<long long>& out) {
  std::vector<const StepValue*> pending{&value};
  while (!pending.empty()) {
    const StepValue* current = pending.back();
    pending.pop_back();
    if (current->kind == StepValue::Kind::Reference) out.push_back(current->reference);
    for (const StepValue& item : current->items) pending.push_back(&item);
  }
}

bool PredefinedColour(const std::string& name, TessellatedColour& colour) {
  static const std::pair<const char*, std::array<double, 3>> kColours[] = {
      {"red", {1, 0, 0}},     {"green", {0, 1, 0}},   {"blue", {0, 0, 1}},  {"yellow", {1, 1, 0}},
      {"magenta", {1, 0, 1}}, {"cyan", {0, 1, 1}},    {"black", {0, 0, 0}}, {"white", {1, 1, 1}}};
  for (const auto& [known, rgb] : kColours) {
    if (name == known) {
      colour = {true, rgb[0], rgb[1], rgb[2]};
      return true;
    }
  }
  return false;
}

class TessellationDecoder {
 public:
  explicit TessellationDecoder(StepFile& file) : m_file(file) {}

  bool Face(long long id, TessellatedFace& face) { return ReadFace(id, face); }

  std::vector<TessellatedGroup> Run() {
    std::vector<TessellatedGroup> groups;
    std::set<long long> grouped;
    for (const char* kind : {"TESSELLATED_SOLID", "TESSELLATED_SHELL"}) {
      for (long long id : m_file.FindAll(kind)) {
        const StepInstance* instance = m_file.Get(id);
        if (!instance) continue;
        const StepPart& part = *instance->Find(kind);
        TessellatedGroup group;
        group.id = id;
        const StepValue* name = Param(part, 0);
        if (name && name->kind == StepValue::Kind::String) group.name = name->text;
        const StepValue* items = Param(part, 1);
        if (!items || !items->IsList() || items->items.empty()) {
          m_file.Warn(Label(id) + ": empty " + kind + ", skipped");
          continue;
        }
        for (const StepValue& item : items->items) {
          const long long faceId = RefOf(&item);
          if (!faceId || !grouped.insert(faceId).second) continue;
          TessellatedFace face;
          if (ReadFace(faceId, face)) group.faces.push_back(std::move(face));
        }
        if (!group.faces.empty()) groups.push_back(std::move(group));
      }
    }
    TessellatedGroup loose;
    const std::set<long long> annotation = AnnotationItems();
    for (const char* kind : {"TRIANGULATED_FACE", "COMPLEX_TRIANGULATED_FACE", "TRIANGULATED_SURFACE_SET",
                             "COMPLEX_TRIANGULATED_SURFACE_SET"}) {
      for (long long id : m_file.FindAll(kind)) {
        if (grouped.count(id) || annotation.count(id)) continue;
        TessellatedFace face;
        if (ReadFace(id, face)) loose.faces.push_back(std::move(face));
      }
    }
    if (!loose.faces.empty()) groups.push_back(std::move(loose));
    if (!groups.empty()) ApplyColours(groups);
    return groups;
  }

 private:
  // Members of tessellated geometric sets belong to annotations.
  std::set<long long> AnnotationItems() {
    std::set<long long> members;
    for (long long id : m_file.FindAll("TESSELLATED_GEOMETRIC_SET")) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance) continue;
      for (const StepValue& value : instance->Find("TESSELLATED_GEOMETRIC_SET")->params) {
        if (!value.IsList()) continue;
        std::vector<long long> refs;
        CollectRefs(value, refs);
        members.insert(refs.begin(), refs.end());
      }
    }
    return members;
  }

  bool Coordinates(long long id, std::vector<float>& out) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? instance->Find("COORDINATES_LIST") : nullptr;
    const StepValue* list = part ? Param(*part, 2) : nullptr;
    if (!list || !list->IsList()) return false;
    out.clear();
    out.reserve(list->items.size() * 3);
    for (const StepValue& point : list->items) {
      if (!point.IsList() || point.items.size() != 3) return false;
      for (const StepValue& c : point.items) {
        if (!c.IsNumber() || !std::isfinite(c.number)) return false;
        out.push_back(static_cast<float>(c.number));
      }
    }
    return !out.empty();
  }

  bool ReadFace(long long id, TessellatedFace& face) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance || instance->parts.size() != 1 || !IsFaceType(instance->parts[0].type)) {
      m_file.Warn(Label(id) + ": not a tessellated face in simple form, skipped");
      return false;
    }
    const StepPart& part = instance->parts[0];
    const bool complex = part.type.rfind("COMPLEX_", 0) == 0;
    const bool isFace = part.type.find("_FACE") != std::string::npos;
    // name, coordinates, pnmax, normals, [geometric_link,] pnindex, then
    // triangles, or triangle_strips and triangle_fans.
    const std::size_t pnindexAt = isFace ? 5 : 4;
    face.id = id;
    const StepValue* name = Param(part, 0);
    if (name && name->kind == StepValue::Kind::String) face.name = name->text;
    std::vector<float> coordinates;
    if (!Coordinates(RefOf(Param(part, 1)), coordinates)) {
      m_file.Warn(Label(id) + ": tessellated face without valid coordinates, skipped");
      return false;
    }
    const StepValue* pnmaxValue = Param(part, 2);
    const StepValue* pnindex = Param(part, pnindexAt);
    if (!pnmaxValue || pnmaxValue->kind != StepValue::Kind::Integer || !pnindex || !pnindex->IsList()) {
      m_file.Warn(Label(id) + ": tessellated face without point count or point index list, skipped");
      return false;
    }
    const std::size_t coordinateCount = coordinates.size() / 3;
    const double pnmax = pnmaxValue->number;
    const std::size_t pointCount = pnindex->items.empty() ? coordinateCount : pnindex->items.size();
    if (!(pnmax >= 1.0) || pnmax > static_cast<double>(pointCount)) {
      // The count is printed as the file's number: it may lie far outside every integer type.
      m_file.Warn(Label(id) + ": point count " + NumberText(pnmax) + " does not match its coordinates, skipped");
      return false;
    }
    const std::size_t points = static_cast<std::size_t>(pnmax);
    face.points.reserve(points * 3);
    for (std::size_t i = 0; i < points; ++i) {
      std::size_t coordinate = i;
      if (!pnindex->items.empty()) {
        const StepValue& mapped = pnindex->items[i];
        if (mapped.kind != StepValue::Kind::Integer || mapped.number < 1.0 ||
            mapped.number > static_cast<double>(coordinateCount)) {
          m_file.Warn(Label(id) + ": point index outside its coordinates list, skipped");
          return false;
        }
        coordinate = static_cast<std::size_t>(mapped.number) - 1;
      }
      face.points.insert(face.points.end(), coordinates.begin() + 3 * coordinate,
                         coordinates.begin() + 3 * coordinate + 3);
    }
    ReadNormals(Param(part, 3), points, face);
    bool valid = true;
    if (complex) {
      valid = AddRuns(Param(part, pnindexAt + 1), points, false, face) &&
              AddRuns(Param(part, pnindexAt + 2), points, true, face);
    } else {
      valid = AddRuns(Param(part, pnindexAt + 1), points, false, face, true);
    }
    if (!valid || face.triangles.empty()) {
      m_file.Warn(Label(id) + (valid ? ": tessellated face without triangles, skipped"
                                     : ": triangle index outside the face's points, face skipped"));
      return false;
    }
    return true;
  }

  static void ReadNormals(const StepValue* normals, std::size_t points, TessellatedFace& face) {
    if (!normals || !normals->IsList() || (normals->items.size() != 1 && normals->items.size() != points)) return;
    std::vector<float> values;
    for (const StepValue& normal : normals->items) {
      if (!normal.IsList() || normal.items.size() != 3) return;
      for (const StepValue& c : normal.items) {
        if (!c.IsNumber() || !std::isfinite(c.number)) return;
        values.push_back(static_cast<float>(c.number));
      }
    }
    if (normals->items.size() == 1) {
      face.normals.reserve(points * 3);
      for (std::size_t i = 0; i < points; ++i) face.normals.insert(face.normals.end(), values.begin(), values.end());
    } else {
      face.normals = std::move(values);
    }
  }

  // Adds the triangles of a list of runs: plain triangles, strips (every new
  // point one triangle, every second one turned so that all keep the strip's
  // orientation) or fans (around the first point). Triangles with a repeated
  // point (strip restarts) are dropped.
  static bool AddRuns(const StepValue* runs, std::size_t points, bool fans, TessellatedFace& face,
                      bool plainTriangles = false) {
    if (!runs || !runs->IsList()) return false;
    std::vector<int> run;
    for (const StepValue& list : runs->items) {
      if (!list.IsList() || list.items.size() < 3 || (plainTriangles && list.items.size() != 3)) return false;
      run.clear();
      for (const StepValue& index : list.items) {
        if (index.kind != StepValue::Kind::Integer || index.number < 1.0 || index.number > static_cast<double>(points))
          return false;
        run.push_back(static_cast<int>(index.number) - 1);
      }
      for (std::size_t k = 0; k + 2 < run.size(); ++k) {
        int a = fans ? run[0] : run[k], b = run[k + 1], c = run[k + 2];
        if (!fans && k % 2 == 1) std::swap(a, b);
        if (a == b || b == c || a == c) continue;
        face.triangles.insert(face.triangles.end(), {a, b, c});
      }
    }
    return true;
  }

  // The colour of a styled item: the first COLOUR_RGB or pre-defined colour
  // reached from its styles through surface styles, not through curve styles.
  TessellatedColour StyleColour(const StepValue& styles) {
    std::vector<long long> pending;
    CollectRefs(styles, pending);
    std::set<long long> seen;
    int visits = 0;
    while (!pending.empty() && visits++ < kMaxStyleVisits) {
      const long long id = pending.front();
      pending.erase(pending.begin());
      if (!seen.insert(id).second) continue;
      const StepInstance* instance = m_file.Get(id);
      if (!instance || instance->parts.empty()) continue;
      const StepPart& part = instance->parts[0];
      TessellatedColour colour;
      if (part.type == "COLOUR_RGB" && part.params.size() >= 4) {
        const StepValue* r = Param(part, 1);
        const StepValue* g = Param(part, 2);
        const StepValue* b = Param(part, 3);
        if (r->IsNumber() && g->IsNumber() && b->IsNumber() && std::isfinite(r->number + g->number + b->number)) {
          return {true, r->number, g->number, b->number};
        }
        continue;
      }
      if (part.type == "DRAUGHTING_PRE_DEFINED_COLOUR" && !part.params.empty() &&
          PredefinedColour(part.params[0].text, colour))
        return colour;
      if (part.type == "CURVE_STYLE" || part.type == "POINT_STYLE" || part.type == "TEXT_STYLE") continue;
      for (const StepValue& value : part.params) CollectRefs(value, pending);
    }
    return {};
  }

  void ApplyColours(std::vector<TessellatedGroup>& groups) {
    std::unordered_map<long long, TessellatedColour> colours;
    for (const char* kind : {"STYLED_ITEM", "OVER_RIDING_STYLED_ITEM"}) {
      for (long long id : m_file.FindAll(kind)) {
        const StepInstance* instance = m_file.Get(id);
        if (!instance) continue;
        const StepPart& part = *instance->Find(kind);
        // name, styles, item
        const StepValue* styles = Param(part, 1);
        const long long item = RefOf(Param(part, 2));
        if (!styles || !item) continue;
        const TessellatedColour colour = StyleColour(*styles);
        if (colour.set) colours[item] = colour;
      }
    }
    for (TessellatedGroup& group : groups) {
      auto groupColour = colours.find(group.id);
      for (TessellatedFace& face : group.faces) {
        auto own = colours.find(face.id);
        if (own != colours.end()) {
          face.colour = own->second;
        } else if (groupColour != colours.end()) {
          face.colour = groupColour->second;
        }
      }
    }
  }

  StepFile& m_file;
};

}  // namespace

namespace {

// Metres per unit of one LENGTH_UNIT instance: a prefixed metre or a
// conversion-based inch, foot, yard or mile; 0 for anything else.
double LengthUnitMetres(const StepInstance& instance) {
  static const std::pair<const char*, double> kPrefixes[] = {
      {"", 1.0}, {"MILLI", 1e-3}, {"CENTI", 1e-2}, {"DECI", 1e-1}, {"MICRO", 1e-6}, {"KILO", 1e3}};
  static const std::pair<const char*, double> kConverted[] = {
      {"INCH", 0.0254}, {"FOOT", 0.3048}, {"YARD", 0.9144}, {"MILE", 1609.344}, {"MIL", 0.0000254}};
  if (!instance.Is("LENGTH_UNIT")) return 0.0;
  if (const StepPart* si = instance.Find("SI_UNIT")) {
    // prefix (optional), name
    const StepValue* prefix = Param(*si, 0);
    const StepValue* name = Param(*si, 1);
    if (!name || name->kind != StepValue::Kind::Enumeration || name->text != "METRE") return 0.0;
    const std::string given = prefix && prefix->kind == StepValue::Kind::Enumeration ? prefix->text : "";
    for (const auto& [known, factor] : kPrefixes) {
      if (given == known) return factor;
    }
    return 0.0;
  }
  if (const StepPart* converted = instance.Find("CONVERSION_BASED_UNIT")) {
    const StepValue* name = Param(*converted, 0);
    if (!name || name->kind != StepValue::Kind::String) return 0.0;
    std::string upper = name->text;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    for (const auto& [known, metres] : kConverted) {
      if (upper == known) return metres;
    }
  }
  return 0.0;
}

// The length unit that the first representation context assigning one names.
// A file states an inch through the millimetre it is defined in, so the first
// LENGTH_UNIT of the file is not necessarily the one its coordinates use.
double ContextLengthUnitMetres(StepFile& file) {
  for (long long id : file.FindAll("GLOBAL_UNIT_ASSIGNED_CONTEXT")) {
    const StepInstance* context = file.Get(id);
    const StepValue* units = context ? Param(context->Find("GLOBAL_UNIT_ASSIGNED_CONTEXT"), 0) : nullptr;
    if (!units || !units->IsList()) continue;
    for (const StepValue& unit : units->items) {
      const StepInstance* instance = file.Get(RefOf(&unit));
      const double metres = instance ? LengthUnitMetres(*instance) : 0.0;
      if (metres > 0.0) return metres;
    }
  }
  return 0.0;
}

}  // namespace

double FileLengthUnitMetres(StepFile& file) {
  if (const double metres = ContextLengthUnitMetres(file); metres > 0.0) return metres;
  for (long long id : file.FindAll("LENGTH_UNIT")) {
    const StepInstance* instance = file.Get(id);
    const double metres = instance ? LengthUnitMetres(*instance) : 0.0;
    if (metres > 0.0) return metres;
  }
  return 0.0;
}

bool DecodeTessellatedFace(StepFile& file, long long id, TessellatedFace& face) {
  return TessellationDecoder(file).Face(id, face);
}

std::vector<TessellatedGroup> DecodeTessellatedGeometry(StepFile& file) {
  TessellationDecoder decoder(file);
  return decoder.Run();
}

}  // namespace qelt_step
