#include "QELTStepMeasure.h"

#include <cmath>
#include <utility>

namespace qelt_step {

namespace {

// Conversion-based units defined through other conversion-based units are
// followed this far, so that a cycle in a malformed file ends.
constexpr int kConversionDepth = 4;

const StepPart* MeasurePart(const StepInstance& instance) {
  for (const StepPart& part : instance.parts) {
    const std::string& type = part.type;
    const std::string suffix = "MEASURE_WITH_UNIT";
    if (type.size() >= suffix.size() && type.compare(type.size() - suffix.size(), suffix.size(), suffix) == 0 &&
        part.params.size() >= 2) {
      return &part;
    }
  }
  return nullptr;
}

bool NumberIn(const StepValue* value, double& number) {
  if (value && value->kind == StepValue::Kind::Typed && value->items.size() == 1) value = &value->items[0];
  if (!value || !value->IsNumber() || !std::isfinite(value->number)) return false;
  number = value->number;
  return true;
}

double SiPrefixFactor(const StepValue* prefix) {
  static const std::pair<const char*, double> kPrefixes[] = {
      {"MILLI", 1e-3}, {"CENTI", 1e-2}, {"DECI", 1e-1}, {"MICRO", 1e-6}, {"KILO", 1e3}, {"NANO", 1e-9}};
  if (!prefix || prefix->kind != StepValue::Kind::Enumeration) return 1.0;
  for (const auto& [name, factor] : kPrefixes) {
    if (prefix->text == name) return factor;
  }
  return 0.0;
}

// The name the tool gives a unit of that many metres or radians per unit.
std::string NameOf(double factor, bool angle) {
  static const std::pair<const char*, double> kLengths[] = {
      {"mm", 1e-3}, {"cm", 1e-2}, {"m", 1.0},        {"um", 1e-6},      {"km", 1e3},
      {"in", 0.0254}, {"ft", 0.3048}, {"yd", 0.9144}, {"mi", 1609.344}, {"mil", 0.0000254}};
  static const std::pair<const char*, double> kAngles[] = {{"rad", 1.0}, {"deg", M_PI / 180.0}};
  const auto find = [factor](const auto& table) -> std::string {
    for (const auto& [name, known] : table) {
      if (std::fabs(factor - known) <= 1e-5 * known) return name;  // files round pi/180
    }
    return std::string();
  };
  return angle ? find(kAngles) : find(kLengths);
}

MeasureUnit UnitAt(StepFile& file, long long id, int depth);

MeasureUnit MeasureUnitAt(StepFile& file, long long id, int depth) {
  const StepInstance* instance = file.Get(id);
  const StepPart* part = instance ? MeasurePart(*instance) : nullptr;
  return part ? UnitAt(file, RefOf(Param(part, 1)), depth) : MeasureUnit();
}

MeasureUnit UnitAt(StepFile& file, long long id, int depth) {
  MeasureUnit unit;
  const StepInstance* instance = file.Get(id);
  if (!instance || depth > kConversionDepth) return unit;
  unit.angle = instance->Is("PLANE_ANGLE_UNIT");
  if (!unit.angle && !instance->Is("LENGTH_UNIT")) return MeasureUnit();
  if (const StepPart* si = instance->Find("SI_UNIT")) {
    // prefix (optional), name
    const StepValue* name = Param(si, 1);
    const char* base = unit.angle ? "RADIAN" : "METRE";
    if (!name || name->kind != StepValue::Kind::Enumeration || name->text != base) return MeasureUnit();
    unit.factor = SiPrefixFactor(Param(si, 0));
  } else if (const StepPart* converted = instance->Find("CONVERSION_BASED_UNIT")) {
    // name, conversion_factor (a measure with its own unit)
    const long long factorId = RefOf(Param(converted, 1));
    const StepInstance* factorInstance = file.Get(factorId);
    const StepPart* measure = factorInstance ? MeasurePart(*factorInstance) : nullptr;
    double amount = 0.0;
    const MeasureUnit base = MeasureUnitAt(file, factorId, depth + 1);
    if (!measure || !NumberIn(Param(measure, 0), amount) || base.factor <= 0.0 || base.angle != unit.angle) {
      return MeasureUnit();
    }
    unit.factor = amount * base.factor;
  } else {
    return MeasureUnit();
  }
  unit.name = unit.factor > 0.0 ? NameOf(unit.factor, unit.angle) : std::string();
  if (unit.name.empty()) unit.factor = 0.0;
  return unit;
}

}  // namespace

MeasureUnit UnitOf(StepFile& file, long long id) { return UnitAt(file, id, 0); }

MeasureUnit UnitOfMeasure(StepFile& file, long long id) { return MeasureUnitAt(file, id, 0); }

bool ReadMeasure(StepFile& file, long long id, Measure& measure) {
  const StepInstance* instance = file.Get(id);
  const StepPart* part = instance ? MeasurePart(*instance) : nullptr;
  if (!part || !NumberIn(Param(part, 0), measure.value)) return false;
  measure.unit = UnitAt(file, RefOf(Param(part, 1)), 0);
  return true;
}

int ValueDecimals(StepFile& file, long long id) {
  const StepInstance* instance = file.Get(id);
  const StepPart* qualified = instance ? instance->Find("QUALIFIED_REPRESENTATION_ITEM") : nullptr;
  const StepValue* qualifiers = Param(qualified, 0);
  if (!qualifiers || !qualifiers->IsList()) return -1;
  for (const StepValue& item : qualifiers->items) {
    const StepInstance* qualifier = file.Get(RefOf(&item));
    const StepValue* format = Param(qualifier ? qualifier->Find("VALUE_FORMAT_TYPE_QUALIFIER") : nullptr, 0);
    if (!format || format->kind != StepValue::Kind::String) continue;
    // "NR2 a.b": a digits before the decimal point, b after it.
    const std::string& text = format->text;
    const std::size_t point = text.rfind('.');
    if (text.rfind("NR2 ", 0) != 0 || point == std::string::npos || point + 1 >= text.size()) continue;
    int decimals = 0;
    for (std::size_t i = point + 1; i < text.size() && decimals < 100; ++i) {
      if (text[i] < '0' || text[i] > '9') return -1;
      decimals = decimals * 10 + (text[i] - '0');
    }
    return decimals <= 12 ? decimals : -1;
  }
  return -1;
}

double ConvertMeasure(double value, const MeasureUnit& from, const MeasureUnit& to) {
  if (from.factor <= 0.0 || to.factor <= 0.0 || from.angle != to.angle || from.name == to.name) return value;
  return value * from.factor / to.factor;
}

}  // namespace qelt_step
