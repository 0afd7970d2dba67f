// What each semantic annotation applies to: from its shape aspects through
// the relationships that make composite aspects of others to the faces and
// edges GEOMETRIC_ITEM_SPECIFIC_USAGE identifies.

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QELTStepSemantics.h"

namespace qelt_step {

namespace {

bool IsAspectRelationship(const std::string& type) {
  return type == "SHAPE_ASPECT_RELATIONSHIP" || type == "SHAPE_ASPECT_DERIVING_RELATIONSHIP" ||
         type == "SHAPE_ASPECT_ASSOCIATIVITY";
}

bool IsItemUsage(const std::string& type) {
  return type == "GEOMETRIC_ITEM_SPECIFIC_USAGE" || type == "ITEM_IDENTIFIED_REPRESENTATION_USAGE";
}

class TargetFinder {
 public:
  TargetFinder(StepFile& file, SemanticData& data) : m_file(file), m_data(data) {}

  void Run() {
    IndexRelationships();
    IndexItemUsages();
    std::unordered_map<long long, const std::vector<long long>*> dimensionAspects;
    for (SemanticDimension& dimension : m_data.dimensions) {
      dimension.appliesTo = ItemsOf(dimension.aspects);
      dimensionAspects[dimension.id] = &dimension.aspects;
      if (!dimension.location && dimension.aspects.size() == 1) dimension.count = PatternCount(dimension.aspects[0]);
    }
    for (SemanticTolerance& tolerance : m_data.tolerances) {
      // A tolerance of a feature of size names the dimension, not its aspect.
      std::vector<long long> aspects;
      for (long long aspect : tolerance.aspects) {
        auto found = dimensionAspects.find(aspect);
        if (found != dimensionAspects.end()) {
          aspects.insert(aspects.end(), found->second->begin(), found->second->end());
        } else {
          aspects.push_back(aspect);
        }
      }
      tolerance.appliesTo = ItemsOf(aspects);
      if (aspects.size() == 1) tolerance.count = PatternCount(aspects[0]);
    }
    for (SemanticDatum& datum : m_data.datums) datum.appliesTo = ItemsOf(datum.features);
    for (SemanticDatumTarget& target : m_data.datumTargets) target.appliesTo = ItemsOf({target.id});
  }

 private:
  // relating -> related of every shape aspect relationship, in file order.
  void IndexRelationships() {
    for (long long id : m_file.FindWhere(IsAspectRelationship)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance) continue;
      for (const StepPart& part : instance->parts) {
        if (!IsAspectRelationship(part.type)) continue;
        // name, description, relating_shape_aspect, related_shape_aspect
        const long long relating = RefOf(Param(part, 2));
        const long long related = RefOf(Param(part, 3));
        if (relating > 0 && related > 0) m_members[relating].push_back(related);
        break;
      }
    }
  }

  // definition -> identified items of every item usage, in file order.
  void IndexItemUsages() {
    for (long long id : m_file.FindWhere(IsItemUsage)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance) continue;
      for (const StepPart& part : instance->parts) {
        if (!IsItemUsage(part.type)) continue;
        // name, description, definition, used_representation, identified_item
        const long long definition = RefOf(Param(part, 2));
        const StepValue* item = Param(part, 4);
        if (definition <= 0 || !item) {
          m_file.Warn(Label(id) + " " + part.type + ": no definition or item, skipped");
          break;
        }
        std::vector<long long>& items = m_items[definition];
        // Several items come as a set, plain or typed: SET_REPRESENTATION_ITEM((#1,#2)).
        if (item->kind == StepValue::Kind::Typed && item->items.size() == 1) item = &item->items[0];
        if (item->IsList()) {
          for (const StepValue& each : item->items) AddItem(RefOf(&each), items);
        } else {
          AddItem(RefOf(item), items);
        }
        break;
      }
    }
  }

  // The features of a pattern of features; 0 for other aspects.
  int PatternCount(long long aspect) {
    const StepInstance* instance = m_file.Get(aspect);
    const StepPart* group = instance ? instance->Find("COMPOSITE_GROUP_SHAPE_ASPECT") : nullptr;
    if (!group) return 0;
    const auto says = [group](std::size_t i) {
      const StepValue* text = Param(group, i);
      return text && text->kind == StepValue::Kind::String && text->text == "pattern of features";
    };
    if (!says(0) && !says(1)) return 0;
    auto members = m_members.find(aspect);
    if (members == m_members.end()) return 0;
    // Files list a hole's faces or edges as members of their own (the two
    // circles of a counterbore): members on one axis with one radius are one
    // feature.
    std::set<std::string> features;
    for (long long member : members->second) features.insert(FeatureKey(member));
    const std::size_t count = features.size();
    return count >= 2 && count <= 100000 ? static_cast<int>(count) : 0;
  }

  // What tells one feature of a pattern from another: the axis (its line,
  // not its origin) and radius of the cylinder or circle its first item lies
  // on, else the member itself.
  std::string FeatureKey(long long member) {
    const std::string own = "#" + std::to_string(member);
    auto items = m_items.find(member);
    if (items == m_items.end() || items->second.empty()) return own;
    const StepInstance* item = m_file.Get(items->second.front());
    const StepPart* face = item ? item->Find("ADVANCED_FACE") : nullptr;
    const StepPart* edge = item ? item->Find("EDGE_CURVE") : nullptr;
    // ADVANCED_FACE(name, bounds, face_geometry, same_sense); EDGE_CURVE(name,
    // start, end, edge_geometry, same_sense)
    const StepInstance* geometry = m_file.Get(RefOf(face ? Param(face, 2) : Param(edge, 3)));
    const StepPart* round = geometry ? geometry->Find("CYLINDRICAL_SURFACE") : nullptr;
    if (!round && geometry) round = geometry->Find("CIRCLE");
    // CYLINDRICAL_SURFACE / CIRCLE(name, position, radius)
    const StepValue* radius = Param(round, 2);
    const StepInstance* placement = m_file.Get(RefOf(Param(round, 1)));
    const StepPart* axes = placement ? placement->Find("AXIS2_PLACEMENT_3D") : nullptr;
    double origin[3], axis[3] = {0.0, 0.0, 1.0};
    if (!radius || !radius->IsNumber() || !Triple(RefOf(Param(axes, 1)), "CARTESIAN_POINT", origin)) return own;
    if (RefOf(Param(axes, 2)) > 0 && !Triple(RefOf(Param(axes, 2)), "DIRECTION", axis)) return own;
    const double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
    if (!(length > 1e-12)) return own;
    const double along = (origin[0] * axis[0] + origin[1] * axis[1] + origin[2] * axis[2]) / (length * length);
    char key[160];
    std::snprintf(key, sizeof key, "%.3f %.3f %.3f %.3f %.3f %.3f r%.4f", origin[0] - along * axis[0],
                  origin[1] - along * axis[1], origin[2] - along * axis[2], std::fabs(axis[0] / length),
                  std::fabs(axis[1] / length), std::fabs(axis[2] / length), radius->number);
    return key;
  }

  // The three numbers of a CARTESIAN_POINT(name, coordinates) or
  // DIRECTION(name, direction_ratios).
  bool Triple(long long id, const char* type, double (&out)[3]) {
    const StepInstance* instance = m_file.Get(id);
    const StepValue* list = Param(instance ? instance->Find(type) : nullptr, 1);
    if (!list || !list->IsList() || list->items.size() != 3) return false;
    for (std::size_t i = 0; i < 3; ++i) {
      if (!list->items[i].IsNumber() || !std::isfinite(list->items[i].number)) return false;
      out[i] = list->items[i].number;
    }
    return true;
  }

  static void AddItem(long long id, std::vector<long long>& items) {
    if (id > 0) items.push_back(id);
  }

  // The items of `aspects` and of their members, breadth first without
  // recursion; an aspect reached twice is visited once.
  std::vector<AppliedItem> ItemsOf(const std::vector<long long>& aspects) {
    std::vector<AppliedItem> items;
    std::unordered_set<long long> seenAspects;
    std::unordered_set<long long> seenItems;
    std::vector<long long> queue;
    for (long long aspect : aspects) {
      if (seenAspects.insert(aspect).second) queue.push_back(aspect);
    }
    for (std::size_t next = 0; next < queue.size(); ++next) {
      const long long aspect = queue[next];
      auto usage = m_items.find(aspect);
      if (usage != m_items.end()) {
        for (long long item : usage->second) {
          if (seenItems.insert(item).second) AddApplied(item, items);
        }
      }
      auto members = m_members.find(aspect);
      if (members == m_members.end()) continue;
      for (long long member : members->second) {
        if (seenAspects.insert(member).second) queue.push_back(member);
      }
    }
    return items;
  }

  void AddApplied(long long id, std::vector<AppliedItem>& items) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance || instance->parts.empty()) {
      m_file.Warn(Label(id) + ": the geometry an annotation applies to is missing, left out");
      return;
    }
    // A complex item is named by its first part that is no mere supertype.
    std::string type = instance->parts.front().type;
    for (const StepPart& part : instance->parts) {
      if (part.type != "REPRESENTATION_ITEM" && part.type != "GEOMETRIC_REPRESENTATION_ITEM" &&
          part.type != "TOPOLOGICAL_REPRESENTATION_ITEM") {
        type = part.type;
        break;
      }
    }
    items.push_back({id, type});
  }

  StepFile& m_file;
  SemanticData& m_data;
  std::unordered_map<long long, std::vector<long long>> m_members;
  std::unordered_map<long long, std::vector<long long>> m_items;
};

}  // namespace

void FindAppliedItems(StepFile& file, SemanticData& data) {
  TargetFinder finder(file, data);
  finder.Run();
}

}  // namespace qelt_step
