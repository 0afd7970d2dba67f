#include "QELTStepSemantics.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace qelt_step {

namespace {

bool IsDimensionType(const std::string& type) {
  return type == "DIMENSIONAL_SIZE" || type == "ANGULAR_SIZE" || type == "DIMENSIONAL_SIZE_WITH_PATH" ||
         type == "DIMENSIONAL_LOCATION" || type == "ANGULAR_LOCATION" || type == "DIMENSIONAL_LOCATION_WITH_PATH" ||
         type == "DIRECTED_DIMENSIONAL_LOCATION";
}

std::string StringOf(const StepValue* value) {
  return value && value->kind == StepValue::Kind::String ? value->text : std::string();
}

// The list inside a value given plainly or typed, as in COMMON_DATUM_LIST((#1,#2)).
const StepValue* ListOf(const StepValue* value) {
  if (value && value->kind == StepValue::Kind::Typed && value->items.size() == 1) value = &value->items[0];
  return value && value->IsList() ? value : nullptr;
}

// Enumeration names of a modifier list; items may be typed, as in
// SIMPLE_DATUM_REFERENCE_MODIFIER(.FREE_STATE.). Modifiers with a value
// (instances) are not shown in a frame's text and are left out.
void AddEnumerations(const StepValue* list, std::vector<std::string>& names) {
  if (!(list = ListOf(list))) return;
  for (const StepValue& item : list->items) {
    const StepValue* value = &item;
    if (value->kind == StepValue::Kind::Typed && value->items.size() == 1) value = &value->items[0];
    if (value->kind == StepValue::Kind::Enumeration) names.push_back(value->text);
  }
}

class Decoder {
 public:
  Decoder(StepFile& file, SemanticData& data) : m_file(file), m_data(data) {}

  void Run() {
    DecodeDatums();
    DecodeDimensions();
    DecodeTolerances();
    DecodeCompositeRows();
    DecodeZoneForms();
    DecodeZoneDefinitions();
  }

 private:
  // DATUM(name, description, of_shape, product_definitional, identification)
  void DecodeDatums() {
    for (long long id : m_file.FindAll("DATUM")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("DATUM") : nullptr;
      const StepValue* letter = Param(part, 4);
      if (!letter || letter->kind != StepValue::Kind::String) {
        m_file.Warn(Label(id) + " DATUM: without an identification, skipped");
        continue;
      }
      m_datumIndex[id] = m_data.datums.size();
      m_data.datums.push_back({id, letter->text, {}, {}});
    }
    DecodeDatumTargets();
    // SHAPE_ASPECT_RELATIONSHIP(name, description, relating, related): a
    // datum feature and its datum, in either order.
    for (long long id : m_file.FindAll("SHAPE_ASPECT_RELATIONSHIP")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("SHAPE_ASPECT_RELATIONSHIP") : nullptr;
      const long long relating = RefOf(Param(part, 2));
      const long long related = RefOf(Param(part, 3));
      if (!LinkFeature(relating, related)) LinkFeature(related, relating);
      NameTarget(relating, related);
    }
  }

  static void AddAspect(long long id, std::vector<long long>& aspects) {
    if (id > 0) aspects.push_back(id);
  }

  // DATUM_TARGET(name, description, of_shape, product_definitional,
  // target_id) and its subtype PLACED_DATUM_TARGET_FEATURE.
  void DecodeDatumTargets() {
    const auto isTarget = [](const std::string& type) {
      return type == "DATUM_TARGET" || type == "PLACED_DATUM_TARGET_FEATURE";
    };
    for (long long id : m_file.FindWhere(isTarget)) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("DATUM_TARGET") : nullptr;
      if (!part && instance) part = instance->Find("PLACED_DATUM_TARGET_FEATURE");
      const StepValue* letter = Param(part, 0);
      const StepValue* number = Param(part, 4);
      if (!letter || letter->kind != StepValue::Kind::String || !number || number->kind != StepValue::Kind::String) {
        m_file.Warn(Label(id) + " DATUM_TARGET: without its letter or number, skipped");
        continue;
      }
      m_targetIndex[id] = m_data.datumTargets.size();
      SemanticDatumTarget target;
      target.id = id;
      target.letter = letter->text;
      target.number = number->text;
      target.shape = StringOf(Param(part, 1));
      m_data.datumTargets.push_back(std::move(target));
    }
    if (!m_targetIndex.empty()) DecodeTargetSizes();
  }

  // SHAPE_DEFINITION_REPRESENTATION(definition, used_representation): a
  // PROPERTY_DEFINITION(name, description, definition) of a target and the
  // SHAPE_REPRESENTATION_WITH_PARAMETERS(name, items, context) whose length
  // measures name the target's sizes.
  void DecodeTargetSizes() {
    for (long long id : m_file.FindAll("SHAPE_DEFINITION_REPRESENTATION")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("SHAPE_DEFINITION_REPRESENTATION") : nullptr;
      const StepInstance* property = m_file.Get(RefOf(Param(part, 0)));
      const StepPart* definition = property ? property->Find("PROPERTY_DEFINITION") : nullptr;
      auto found = m_targetIndex.find(RefOf(Param(definition, 2)));
      if (found == m_targetIndex.end()) continue;
      const StepInstance* representation = m_file.Get(RefOf(Param(part, 1)));
      const StepPart* parameters =
          representation ? representation->Find("SHAPE_REPRESENTATION_WITH_PARAMETERS") : nullptr;
      const StepValue* items = ListOf(Param(parameters, 1));
      if (!items) {
        m_file.Warn(Label(id) + " SHAPE_DEFINITION_REPRESENTATION: the shape of datum target " +
                    Label(found->first) + " has no parameters, its size left out");
        continue;
      }
      for (const StepValue& item : items->items) ReadTargetSize(RefOf(&item), m_data.datumTargets[found->second]);
    }
  }

  void ReadTargetSize(long long id, SemanticDatumTarget& target) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* item = instance ? instance->Find("REPRESENTATION_ITEM") : nullptr;
    const std::string name = StringOf(Param(item, 0));
    Measure* size = name == "target diameter" ? &target.diameter
                    : name == "target length" ? &target.length
                    : name == "target width"  ? &target.width
                                              : nullptr;
    if (!size) return;  // its orientation, a movable target's direction
    if (!ReadMeasure(m_file, id, *size) || !(size->value > 0.0)) {
      m_file.Warn(Label(id) + ": the " + name + " of datum target " + Label(target.id) + " unreadable, left out");
      *size = Measure();
    }
  }

  // A target without a name of its own takes the letter of the datum its
  // relationship names ('datum target', from the target to the datum).
  void NameTarget(long long target, long long datum) {
    auto found = m_targetIndex.find(target);
    auto letter = m_datumIndex.find(datum);
    if (found == m_targetIndex.end() || letter == m_datumIndex.end()) return;
    std::string& name = m_data.datumTargets[found->second].letter;
    if (name.empty()) name = m_data.datums[letter->second].letter;
  }

  bool LinkFeature(long long feature, long long datum) {
    auto found = m_datumIndex.find(datum);
    if (found == m_datumIndex.end()) return false;
    const StepInstance* instance = m_file.Get(feature);
    if (!instance || !instance->Is("DATUM_FEATURE")) return false;
    m_data.datums[found->second].features.push_back(feature);
    return true;
  }

  // DIMENSIONAL_SIZE(applies_to, name); DIMENSIONAL_LOCATION(name,
  // description, relating, related); their subtypes add parameters after these.
  void DecodeDimensions() {
    for (long long id : m_file.FindWhere(IsDimensionType)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance || instance->parts.empty()) continue;
      SemanticDimension dimension;
      dimension.id = id;
      for (const StepPart& part : instance->parts) {
        if (!IsDimensionType(part.type)) continue;
        dimension.location = dimension.location || part.type.find("LOCATION") != std::string::npos;
        dimension.angular = dimension.angular || part.type.rfind("ANGULAR_", 0) == 0;
      }
      const StepPart* part = instance->Find(dimension.location ? "DIMENSIONAL_LOCATION" : "DIMENSIONAL_SIZE");
      if (!part) part = &instance->parts[0];
      const StepValue* name = Param(part, dimension.location ? 0 : 1);
      if (!name || name->kind != StepValue::Kind::String) {
        m_file.Warn(Label(id) + " " + part->type + ": dimension without a name, skipped");
        continue;
      }
      dimension.name = name->text;
      if (dimension.location) {
        for (std::size_t i : {std::size_t(2), std::size_t(3)}) AddAspect(RefOf(Param(part, i)), dimension.aspects);
      } else {
        AddAspect(RefOf(Param(part, 0)), dimension.aspects);
      }
      m_data.dimensions.push_back(dimension);
    }
  }

  // GEOMETRIC_TOLERANCE(name, description, magnitude, toleranced_shape_aspect),
  // its subtypes adding the datum systems (GEOMETRIC_TOLERANCE_WITH_DATUM_REFERENCE)
  // and the modifiers (GEOMETRIC_TOLERANCE_WITH_MODIFIERS, MODIFIED_GEOMETRIC_TOLERANCE)
  // as their own parts of a complex instance, or after the four inherited
  // parameters of a simple one.
  void DecodeTolerances() {
    for (long long id : m_file.FindWhere(IsGeometricTolerance)) {
      const StepInstance* instance = m_file.Get(id);
      if (!instance || instance->parts.empty()) continue;
      const bool complex = instance->parts.size() > 1;
      const StepPart* base = complex ? instance->Find("GEOMETRIC_TOLERANCE") : &instance->parts[0];
      if (!base || base->params.size() < 4) {
        m_file.Warn(Label(id) + " GEOMETRIC_TOLERANCE: without its four parameters, skipped");
        continue;
      }
      SemanticTolerance tolerance;
      tolerance.id = id;
      tolerance.name = StringOf(Param(base, 0));
      AddAspect(RefOf(Param(base, 3)), tolerance.aspects);
      for (const StepPart& part : instance->parts) {
        if (IsToleranceKind(part.type)) tolerance.type = part.type;
        const std::size_t first = &part == base ? 4 : 0;
        if (ReadUnitBasis(id, part, first, tolerance)) continue;
        const bool condition = part.type == "MODIFIED_GEOMETRIC_TOLERANCE";
        for (std::size_t i = first; i < part.params.size(); ++i) AddTolerancePart(part.params[i], condition, tolerance);
      }
      m_toleranceIndex[id] = m_data.tolerances.size();
      m_data.tolerances.push_back(std::move(tolerance));
    }
  }

  // GEOMETRIC_TOLERANCE_WITH_DEFINED_UNIT(unit_size) and its subtype
  // _AREA_UNIT(area_type, second_unit_size), UNEQUALLY_DISPOSED_GEOMETRIC_
  // TOLERANCE(displacement), as parts of a complex instance; false for other
  // parts.
  // A simple instance has the four parameters of GEOMETRIC_TOLERANCE first.
  bool ReadUnitBasis(long long id, const StepPart& part, std::size_t first, SemanticTolerance& tolerance) {
    if (part.type == "GEOMETRIC_TOLERANCE_WITH_DEFINED_UNIT") {
      tolerance.perUnit = ReadMeasure(m_file, RefOf(Param(part, first)), tolerance.unitSize);
      if (!tolerance.perUnit) m_file.Warn(Label(id) + " " + part.type + ": unit size unreadable, left out");
      return true;
    }
    if (part.type == "UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE") {
      tolerance.unequallyDisposed = ReadMeasure(m_file, RefOf(Param(part, first)), tolerance.displacement);
      if (!tolerance.unequallyDisposed) m_file.Warn(Label(id) + " " + part.type + ": displacement unreadable, left out");
      return true;
    }
    if (part.type != "GEOMETRIC_TOLERANCE_WITH_DEFINED_AREA_UNIT") return false;
    // A simple instance gives its unit size before the area's parameters.
    if (first > 0) {
      tolerance.perUnit = ReadMeasure(m_file, RefOf(Param(part, first)), tolerance.unitSize);
      if (!tolerance.perUnit) m_file.Warn(Label(id) + " " + part.type + ": unit size unreadable, left out");
      ++first;
    }
    const StepValue* form = Param(part, first);
    if (form && form->kind == StepValue::Kind::Enumeration) tolerance.areaForm = form->text;
    // A square or circular area has one size; a rectangular one its second here.
    if (Param(part, first + 1) && !ReadMeasure(m_file, RefOf(Param(part, first + 1)), tolerance.secondUnitSize) &&
        tolerance.areaForm == "RECTANGULAR") {
      m_file.Warn(Label(id) + " " + part.type + ": second unit size unreadable, left out");
    }
    return true;
  }

  // GEOMETRIC_TOLERANCE_RELATIONSHIP(name, description, relating, related)
  // named 'composite'; a relationship to an instance that is no tolerance
  // read here is left out with a warning.
  void DecodeCompositeRows() {
    for (long long id : m_file.FindAll("GEOMETRIC_TOLERANCE_RELATIONSHIP")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("GEOMETRIC_TOLERANCE_RELATIONSHIP") : nullptr;
      if (StringOf(Param(part, 0)) != "composite") continue;
      const long long above = RefOf(Param(part, 2)), below = RefOf(Param(part, 3));
      if (!m_toleranceIndex.count(above) || !m_toleranceIndex.count(below) || above == below) {
        m_file.Warn(Label(id) + " GEOMETRIC_TOLERANCE_RELATIONSHIP: a composite of " + Label(above) + " and " +
                    Label(below) + ", which are not two tolerances, left out");
        continue;
      }
      m_data.compositeRows.push_back({above, below});
    }
  }

  // Lists of modifiers or datum systems; the one enumeration of a
  // MODIFIED_GEOMETRIC_TOLERANCE (its material condition).
  void AddTolerancePart(const StepValue& value, bool condition, SemanticTolerance& tolerance) {
    if (value.kind == StepValue::Kind::Enumeration) {
      if (condition) tolerance.modifiers.push_back(value.text);
      return;
    }
    if (!value.IsList()) return;
    for (const StepValue& item : value.items) {
      if (item.kind == StepValue::Kind::Enumeration) tolerance.modifiers.push_back(item.text);
      if (item.kind == StepValue::Kind::Reference) AddDatumSystem(item.reference, tolerance);
    }
  }

  // A DATUM_SYSTEM(name, description, of_shape, product_definitional,
  // constituents) of compartments, or the older DATUM_REFERENCE(precedence,
  // referenced_datum).
  void AddDatumSystem(long long id, SemanticTolerance& tolerance) {
    const StepInstance* instance = m_file.Get(id);
    if (!instance) {
      m_file.Warn(Label(tolerance.id) + " GEOMETRIC_TOLERANCE: datum system " + Label(id) + " missing, left out");
      return;
    }
    if (const StepPart* reference = instance->Find("DATUM_REFERENCE")) {
      const StepValue* precedence = Param(reference, 0);
      const int position = precedence && precedence->IsNumber() && precedence->number >= 1.0 &&
                                   precedence->number <= 1000.0
                               ? static_cast<int>(precedence->number)
                               : static_cast<int>(tolerance.datums.size()) + 1;
      AddDatum(RefOf(Param(reference, 1)), position, {}, tolerance);
      return;
    }
    const StepValue* compartments = ListOf(Param(instance->Find("DATUM_SYSTEM"), 4));
    if (!compartments) {
      m_file.Warn(Label(tolerance.id) + " GEOMETRIC_TOLERANCE: " + Label(id) + " is no datum system, left out");
      return;
    }
    int position = 0;
    for (const StepValue& compartment : compartments->items) {
      ++position;
      const StepPart* part = PartOf(RefOf(&compartment), "DATUM_REFERENCE_COMPARTMENT", tolerance);
      if (part) AddCompartment(part, position, tolerance);
    }
  }

  // The part of the given type of instance #id; null, with a warning, when
  // the instance is missing or of another type.
  const StepPart* PartOf(long long id, const char* type, const SemanticTolerance& tolerance) {
    const StepInstance* instance = m_file.Get(id);
    const StepPart* part = instance ? instance->Find(type) : nullptr;
    if (!part) m_file.Warn(Label(tolerance.id) + " GEOMETRIC_TOLERANCE: " + Label(id) + " is no " + type + ", left out");
    return part;
  }

  // DATUM_REFERENCE_COMPARTMENT / _ELEMENT(name, description, of_shape,
  // product_definitional, base, modifiers): base a DATUM, or the elements of
  // a common datum.
  void AddCompartment(const StepPart* compartment, int position, SemanticTolerance& tolerance) {
    const StepValue* base = Param(compartment, 4);
    if (!base) {
      m_file.Warn(Label(tolerance.id) + " GEOMETRIC_TOLERANCE: datum compartment " + std::to_string(position) +
                  " unreadable, left out");
      return;
    }
    std::vector<std::string> modifiers;
    AddEnumerations(Param(compartment, 5), modifiers);
    if (const StepValue* elements = ListOf(base)) {
      for (const StepValue& element : elements->items) {
        const StepPart* part = PartOf(RefOf(&element), "DATUM_REFERENCE_ELEMENT", tolerance);
        if (!part) continue;
        std::vector<std::string> own = modifiers;
        AddEnumerations(Param(part, 5), own);
        AddDatum(RefOf(Param(part, 4)), position, own, tolerance);
      }
      return;
    }
    AddDatum(RefOf(base), position, modifiers, tolerance);
  }

  void AddDatum(long long id, int position, const std::vector<std::string>& modifiers, SemanticTolerance& tolerance) {
    auto found = m_datumIndex.find(id);
    if (found == m_datumIndex.end()) {
      m_file.Warn(Label(tolerance.id) + " GEOMETRIC_TOLERANCE: datum reference to " + Label(id) +
                  ", which is no datum, left out");
      return;
    }
    tolerance.datums.push_back({position, m_data.datums[found->second].letter, modifiers});
  }

  // TOLERANCE_ZONE(name, description, of_shape, product_definitional,
  // defining_tolerance, form) with form a TOLERANCE_ZONE_FORM(name).
  void DecodeZoneForms() {
    for (long long id : m_file.FindAll("TOLERANCE_ZONE")) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* part = instance ? instance->Find("TOLERANCE_ZONE") : nullptr;
      const StepInstance* form = m_file.Get(RefOf(Param(part, 5)));
      const std::string name = StringOf(Param(form ? form->Find("TOLERANCE_ZONE_FORM") : nullptr, 0));
      const StepValue* defining = ListOf(Param(part, 4));
      if (name.empty() || !defining) continue;
      for (const StepValue& item : defining->items) {
        auto found = m_toleranceIndex.find(RefOf(&item));
        if (found != m_toleranceIndex.end()) m_data.tolerances[found->second].zoneForm = name;
      }
    }
  }

  // TOLERANCE_ZONE_DEFINITION(zone, boundaries) and its subtypes:
  // PROJECTED_ZONE_DEFINITION(.., projection_end, projected_length),
  // NON_UNIFORM_ZONE_DEFINITION; zone a TOLERANCE_ZONE naming its tolerances.
  void DecodeZoneDefinitions() {
    const auto isDefinition = [](const std::string& type) {
      return type == "PROJECTED_ZONE_DEFINITION" || type == "NON_UNIFORM_ZONE_DEFINITION";
    };
    for (long long id : m_file.FindWhere(isDefinition)) {
      const StepInstance* instance = m_file.Get(id);
      const StepPart* projected = instance ? instance->Find("PROJECTED_ZONE_DEFINITION") : nullptr;
      const StepPart* part = projected ? projected : (instance ? instance->Find("NON_UNIFORM_ZONE_DEFINITION") : nullptr);
      const StepInstance* zone = m_file.Get(RefOf(Param(part, 0)));
      const StepValue* defining = ListOf(Param(zone ? zone->Find("TOLERANCE_ZONE") : nullptr, 4));
      Measure length;
      if (!defining || (projected && !ReadMeasure(m_file, RefOf(Param(projected, 3)), length))) {
        m_file.Warn(Label(id) + " " + (part ? part->type : std::string("zone definition")) + ": unreadable, skipped");
        continue;
      }
      for (const StepValue& item : defining->items) {
        auto found = m_toleranceIndex.find(RefOf(&item));
        if (found == m_toleranceIndex.end()) continue;
        SemanticTolerance& tolerance = m_data.tolerances[found->second];
        tolerance.projected = tolerance.projected || projected;
        if (projected) tolerance.projectedLength = length;
        tolerance.nonUniform = tolerance.nonUniform || !projected;
      }
    }
  }

  StepFile& m_file;
  SemanticData& m_data;
  std::unordered_map<long long, std::size_t> m_datumIndex;
  std::unordered_map<long long, std::size_t> m_toleranceIndex;
  std::unordered_map<long long, std::size_t> m_targetIndex;
};

}  // namespace

bool IsToleranceKind(const std::string& type) {
  static const std::string kSuffix = "_TOLERANCE";
  static const std::string kBase = "GEOMETRIC_TOLERANCE";
  const auto endsWith = [&type](const std::string& suffix) {
    return type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return endsWith(kSuffix) && !endsWith(kBase) && type != "PLUS_MINUS_TOLERANCE";
}

bool IsGeometricTolerance(const std::string& type) {
  return type == "GEOMETRIC_TOLERANCE" || IsToleranceKind(type) || type.rfind("GEOMETRIC_TOLERANCE_WITH_", 0) == 0 ||
         type == "MODIFIED_GEOMETRIC_TOLERANCE" || type == "UNEQUALLY_DISPOSED_GEOMETRIC_TOLERANCE";
}

void DecodeSemantics(StepFile& file, SemanticData& data) {
  Decoder decoder(file, data);
  decoder.Run();
  FindAppliedItems(file, data);
}

}  // namespace qelt_step
