#include "QELTStepProductStructure.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qelt_step {
namespace {

using Ids = std::vector<long long>;

bool IsSimple(const StepInstance* instance, const char* type) {
  return instance && instance->parts.size() == 1 && instance->parts[0].type == type;
}

// The instances that refer to others through one parameter, by the instance
// referred to: what the structure is searched by, built in one pass each.
class ProductIndex {
 public:
  explicit ProductIndex(StepFile& file) : m_file(file) {
    for (long long id : file.FindAll("PRODUCT_DEFINITION_SHAPE")) {
      if (const StepInstance* shape = file.Get(id)) {
        m_shapesOf[RefOf(Param(shape->Find("PRODUCT_DEFINITION_SHAPE"), 2))].push_back(id);
      }
    }
    for (long long id : file.FindAll("SHAPE_DEFINITION_REPRESENTATION")) {
      const StepPart* part = PartOf(id, "SHAPE_DEFINITION_REPRESENTATION");
      const long long definition = RefOf(Param(part, 0));
      const long long representation = RefOf(Param(part, 1));
      m_representationsOf[definition].push_back(representation);
      m_definitionsOf[representation].push_back(definition);
    }
    for (long long id : file.FindAll("CONTEXT_DEPENDENT_SHAPE_REPRESENTATION")) {
      m_placementsOf[RefOf(Param(PartOf(id, "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION"), 1))].push_back(id);
    }
    // Representations tied by a relationship without placement (hybrid
    // models, constructive geometry): Open CASCADE adds their shapes to the
    // product's.
    // (REPRESENTATION_RELATIONSHIP and its subtypes: SHAPE_..., CONSTRUCTIVE_GEOMETRY_...)
    const std::string suffix = "REPRESENTATION_RELATIONSHIP";
    const auto relationshipType = [&suffix](const std::string& type) {
      return type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    for (long long id : file.FindWhere(relationshipType)) {
      const StepInstance* relationship = file.Get(id);
      if (!relationship || relationship->parts.empty() ||
          relationship->Is("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION")) {
        continue;
      }
      const StepPart* part = relationship->Find("REPRESENTATION_RELATIONSHIP");
      if (!part) part = &relationship->parts[0];
      m_related.insert(RefOf(Param(part, 2)));
      m_related.insert(RefOf(Param(part, 3)));
    }
  }

  const StepPart* PartOf(long long id, const char* type) {
    const StepInstance* instance = m_file.Get(id);
    return instance ? instance->Find(type) : nullptr;
  }

  // The PRODUCT_DEFINITION_SHAPEs of a definition or usage.
  const Ids& ShapesOf(long long definition) const { return Lookup(m_shapesOf, definition); }
  // The representations a product definition's shapes are given by.
  Ids RepresentationsOf(long long definition) const {
    Ids representations;
    for (long long shape : ShapesOf(definition)) {
      const Ids& found = Lookup(m_representationsOf, shape);
      representations.insert(representations.end(), found.begin(), found.end());
    }
    return representations;
  }
  // The one product definition whose shape `representation` gives; 0 when
  // none or several.
  long long DefinitionOf(long long representation) {
    long long definition = 0;
    for (long long shape : Lookup(m_definitionsOf, representation)) {
      const long long defined = RefOf(Param(PartOf(shape, "PRODUCT_DEFINITION_SHAPE"), 2));
      if (!IsSimple(m_file.Get(defined), "PRODUCT_DEFINITION")) continue;  // a usage's own shape
      if (definition != 0 && definition != defined) return 0;
      definition = defined;
    }
    return definition;
  }
  const Ids& PlacementsOf(long long usageShape) const { return Lookup(m_placementsOf, usageShape); }
  bool IsRelatedWithoutPlacement(long long representation) const { return m_related.count(representation) > 0; }

 private:
  static const Ids& Lookup(const std::unordered_map<long long, Ids>& map, long long key) {
    static const Ids kNone;
    auto found = map.find(key);
    return found == map.end() ? kNone : found->second;
  }

  StepFile& m_file;
  std::unordered_map<long long, Ids> m_shapesOf;
  std::unordered_map<long long, Ids> m_representationsOf;
  std::unordered_map<long long, Ids> m_definitionsOf;
  std::unordered_map<long long, Ids> m_placementsOf;
  std::unordered_set<long long> m_related;
};

bool HoldsItem(StepFile& file, long long representation, long long item) {
  const StepInstance* instance = file.Get(representation);
  const StepValue* items = instance && !instance->parts.empty() ? Param(instance->parts[0], 1) : nullptr;
  if (!items || !items->IsList()) return false;
  return std::any_of(items->items.begin(), items->items.end(),
                     [item](const StepValue& value) { return RefOf(&value) == item; });
}

// The placement of one usage from its CONTEXT_DEPENDENT_SHAPE_REPRESENTATION;
// an empty string, or why it is not of the form taken.
std::string ReadPlacement(StepFile& file, ProductIndex& index, AssemblyUsage& usage) {
  Ids placements;
  for (long long shape : index.ShapesOf(usage.id)) {
    const Ids& found = index.PlacementsOf(shape);
    placements.insert(placements.end(), found.begin(), found.end());
  }
  if (placements.size() != 1) return std::to_string(placements.size()) + " placements";
  const long long relationshipId =
      RefOf(Param(index.PartOf(placements[0], "CONTEXT_DEPENDENT_SHAPE_REPRESENTATION"), 0));
  const StepInstance* relationship = file.Get(relationshipId);
  const StepPart* withTransformation =
      relationship ? relationship->Find("REPRESENTATION_RELATIONSHIP_WITH_TRANSFORMATION") : nullptr;
  const StepPart* related = relationship ? relationship->Find("REPRESENTATION_RELATIONSHIP") : nullptr;
  if (!withTransformation || !related) return "a placement without transformation";
  const long long transformation = RefOf(Param(withTransformation, 0));
  const StepInstance* items = file.Get(transformation);
  if (!IsSimple(items, "ITEM_DEFINED_TRANSFORMATION")) return "a transformation not defined by items";
  usage.origin = RefOf(Param(items->parts[0], 2));
  usage.target = RefOf(Param(items->parts[0], 3));
  if (!IsSimple(file.Get(usage.origin), "AXIS2_PLACEMENT_3D") ||
      !IsSimple(file.Get(usage.target), "AXIS2_PLACEMENT_3D")) {
    return "a transformation between items other than AXIS2_PLACEMENT_3D";
  }
  usage.originRepresentation = RefOf(Param(related, 2));
  usage.targetRepresentation = RefOf(Param(related, 3));
  const long long first = index.DefinitionOf(usage.originRepresentation);
  const long long second = index.DefinitionOf(usage.targetRepresentation);
  if (first == usage.child && second == usage.parent) {
    usage.reversed = false;
  } else if (first == usage.parent && second == usage.child) {
    usage.reversed = true;
  } else {
    return "representations that are not the component's and the assembly's";
  }
  if (!HoldsItem(file, usage.originRepresentation, usage.origin) ||
      !HoldsItem(file, usage.targetRepresentation, usage.target)) {
    return "placements outside their representations";
  }
  return std::string();
}

// An assembly's own representations may hold placements only, and nothing
// may be added to them without placement: its shape is then its components'.
std::string CheckAssembly(StepFile& file, ProductIndex& index, long long assembly) {
  for (long long representation : index.RepresentationsOf(assembly)) {
    if (index.IsRelatedWithoutPlacement(representation)) return "a representation related without placement";
    const StepInstance* instance = file.Get(representation);
    const StepValue* items = instance && !instance->parts.empty() ? Param(instance->parts[0], 1) : nullptr;
    if (!items || !items->IsList()) return "a malformed representation";
    for (const StepValue& item : items->items) {
      if (!IsSimple(file.Get(RefOf(&item)), "AXIS2_PLACEMENT_3D")) return "a shape of its own";
    }
  }
  return std::string();
}

// Orders the assemblies so that each comes after its sub-assemblies, with an
// explicit stack (deep structures cannot exhaust the call stack); false on a
// cycle.
bool OrderAssemblies(const std::vector<AssemblyUsage>& usages, std::vector<long long>& order) {
  std::unordered_map<long long, Ids> children;
  Ids assemblies;
  for (const AssemblyUsage& usage : usages) {
    Ids& list = children[usage.parent];
    if (list.empty()) assemblies.push_back(usage.parent);
    list.push_back(usage.child);
  }
  enum class State { Open, Done };
  std::unordered_map<long long, State> state;
  for (long long start : assemblies) {
    if (state.count(start)) continue;
    std::vector<std::pair<long long, std::size_t>> stack{{start, 0}};
    state[start] = State::Open;
    while (!stack.empty()) {
      auto& [assembly, next] = stack.back();
      const Ids& below = children[assembly];
      if (next == below.size()) {
        state[assembly] = State::Done;
        order.push_back(assembly);
        stack.pop_back();
        continue;
      }
      const long long child = below[next++];
      if (!children.count(child)) continue;  // a part
      auto seen = state.find(child);
      if (seen == state.end()) {
        state[child] = State::Open;
        stack.emplace_back(child, 0);
      } else if (seen->second == State::Open) {
        return false;
      }
    }
  }
  return true;
}

std::string ReadStructure(StepFile& file, ProductStructure& structure) {
  if (!file.FindAll("SPECIFIED_HIGHER_USAGE_OCCURRENCE").empty()) return "higher usage occurrences";
  ProductIndex index(file);
  for (long long id : file.FindAll("NEXT_ASSEMBLY_USAGE_OCCURRENCE")) {
    const StepInstance* instance = file.Get(id);
    if (!IsSimple(instance, "NEXT_ASSEMBLY_USAGE_OCCURRENCE")) return Label(id) + " is not a plain usage";
    AssemblyUsage usage;
    usage.id = id;
    usage.parent = RefOf(Param(instance->parts[0], 3));
    usage.child = RefOf(Param(instance->parts[0], 4));
    if (!IsSimple(file.Get(usage.parent), "PRODUCT_DEFINITION") ||
        !IsSimple(file.Get(usage.child), "PRODUCT_DEFINITION")) {
      return Label(id) + " relates other than two PRODUCT_DEFINITIONs";
    }
    const std::string problem = ReadPlacement(file, index, usage);
    if (!problem.empty()) return Label(id) + " has " + problem;
    structure.usages.push_back(usage);
  }
  if (!OrderAssemblies(structure.usages, structure.assemblies)) return "assemblies that contain themselves";
  const std::unordered_set<long long> assemblies(structure.assemblies.begin(), structure.assemblies.end());
  for (long long assembly : structure.assemblies) {
    const std::string problem = CheckAssembly(file, index, assembly);
    if (!problem.empty()) return "assembly " + Label(assembly) + " has " + problem;
  }
  std::unordered_set<long long> parts;
  for (const AssemblyUsage& usage : structure.usages) {
    if (!assemblies.count(usage.child) && parts.insert(usage.child).second) structure.parts.push_back(usage.child);
  }
  return std::string();
}

}  // namespace

ProductStructure DecodeProductStructure(StepFile& file) {
  ProductStructure structure;
  if (file.FindAll("NEXT_ASSEMBLY_USAGE_OCCURRENCE").empty()) return structure;
  structure.unsupported = ReadStructure(file, structure);
  return structure;
}

}  // namespace qelt_step
