// What each semantic annotation applies to: from its shape aspects through
// the relationships that make composite aspects of others to the faces and
// edges GEOMETRIC_ITEM_SPECIFIC_USAGE identifies.

#include <cstddef>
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
    const std::size_t count = members == m_members.end() ? 0 : members->second.size();
    return count >= 2 && count <= 100000 ? static_cast<int>(count) : 0;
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
