// The semantic annotations of every file, from its own text: the reader
// turns the decoded tolerances, dimensions, datums and datum targets into
// PMI bodies with the semantic objects their texts are composed from (Open
// CASCADE's GD&T objects, used as plain records). Values and callouts come
// from the presentation afterwards, texts from WritePmiTexts.

#include <climits>
#include <string>
#include <vector>

#include <STEPCAFControl_GDTProperty.hxx>
#include <TCollection_HAsciiString.hxx>

#include "QELTStepPresentationFill.h"
#include "decoder/QELTStepSemantics.h"

namespace qelt_step {

namespace {

template <typename Enum>
struct NamedValue {
  const char* name;
  Enum value;
};

template <typename Enum, std::size_t N>
bool FindNamed(const NamedValue<Enum> (&table)[N], const std::string& name, Enum& value) {
  for (const NamedValue<Enum>& entry : table) {
    if (name == entry.name) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

const NamedValue<XCAFDimTolObjects_GeomToleranceModif> kToleranceModifiers[] = {
    {"ANY_CROSS_SECTION", XCAFDimTolObjects_GeomToleranceModif_Any_Cross_Section},
    {"COMMON_ZONE", XCAFDimTolObjects_GeomToleranceModif_Common_Zone},
    {"EACH_RADIAL_ELEMENT", XCAFDimTolObjects_GeomToleranceModif_Each_Radial_Element},
    {"FREE_STATE", XCAFDimTolObjects_GeomToleranceModif_Free_State},
    {"LINE_ELEMENT", XCAFDimTolObjects_GeomToleranceModif_Line_Element},
    {"MAJOR_DIAMETER", XCAFDimTolObjects_GeomToleranceModif_Major_Diameter},
    {"MINOR_DIAMETER", XCAFDimTolObjects_GeomToleranceModif_Minor_Diameter},
    {"NOT_CONVEX", XCAFDimTolObjects_GeomToleranceModif_Not_Convex},
    {"PITCH_DIAMETER", XCAFDimTolObjects_GeomToleranceModif_Pitch_Diameter},
    {"RECIPROCITY_REQUIREMENT", XCAFDimTolObjects_GeomToleranceModif_Reciprocity_Requirement},
    {"SEPARATE_REQUIREMENT", XCAFDimTolObjects_GeomToleranceModif_Separate_Requirement},
    {"STATISTICAL_TOLERANCE", XCAFDimTolObjects_GeomToleranceModif_Statistical_Tolerance},
    {"TANGENT_PLANE", XCAFDimTolObjects_GeomToleranceModif_Tangent_Plane},
};

// The material condition, whether given as a modifier or as the condition of
// a MODIFIED_GEOMETRIC_TOLERANCE.
const NamedValue<XCAFDimTolObjects_GeomToleranceMatReqModif> kMaterialModifiers[] = {
    {"MAXIMUM_MATERIAL_REQUIREMENT", XCAFDimTolObjects_GeomToleranceMatReqModif_M},
    {"MAXIMUM_MATERIAL_CONDITION", XCAFDimTolObjects_GeomToleranceMatReqModif_M},
    {"LEAST_MATERIAL_REQUIREMENT", XCAFDimTolObjects_GeomToleranceMatReqModif_L},
    {"LEAST_MATERIAL_CONDITION", XCAFDimTolObjects_GeomToleranceMatReqModif_L},
};

const NamedValue<XCAFDimTolObjects_DatumSingleModif> kDatumModifiers[] = {
    {"ANY_CROSS_SECTION", XCAFDimTolObjects_DatumSingleModif_AnyCrossSection},
    {"ANY_LONGITUDINAL_SECTION", XCAFDimTolObjects_DatumSingleModif_Any_LongitudinalSection},
    {"BASIC", XCAFDimTolObjects_DatumSingleModif_Basic},
    {"CONTACTING_FEATURE", XCAFDimTolObjects_DatumSingleModif_ContactingFeature},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_U", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintU},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_V", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintV},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_W", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintW},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_X", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintX},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_Y", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintY},
    {"DEGREE_OF_FREEDOM_CONSTRAINT_Z", XCAFDimTolObjects_DatumSingleModif_DegreeOfFreedomConstraintZ},
    {"DISTANCE_VARIABLE", XCAFDimTolObjects_DatumSingleModif_DistanceVariable},
    {"FREE_STATE", XCAFDimTolObjects_DatumSingleModif_FreeState},
    {"LEAST_MATERIAL_REQUIREMENT", XCAFDimTolObjects_DatumSingleModif_LeastMaterialRequirement},
    {"LINE", XCAFDimTolObjects_DatumSingleModif_Line},
    {"MAJOR_DIAMETER", XCAFDimTolObjects_DatumSingleModif_MajorDiameter},
    {"MAXIMUM_MATERIAL_REQUIREMENT", XCAFDimTolObjects_DatumSingleModif_MaximumMaterialRequirement},
    {"MINOR_DIAMETER", XCAFDimTolObjects_DatumSingleModif_MinorDiameter},
    {"ORIENTATION", XCAFDimTolObjects_DatumSingleModif_Orientation},
    {"PITCH_DIAMETER", XCAFDimTolObjects_DatumSingleModif_PitchDiameter},
    {"PLANE", XCAFDimTolObjects_DatumSingleModif_Plane},
    {"POINT", XCAFDimTolObjects_DatumSingleModif_Point},
    {"TRANSLATION", XCAFDimTolObjects_DatumSingleModif_Translation},
};

// What the annotation applies to; its texts stand at the centre of those
// shapes until its presentation places them.
void SetAppliedItems(Annotation& annotation, const std::vector<AppliedItem>& items) {
  for (const AppliedItem& item : items) {
    if (item.id > INT_MAX) continue;
    annotation.appliedEntities.push_back(static_cast<int>(item.id));
    annotation.appliesTo.push_back(item.type + " #" + std::to_string(item.id));
  }
  annotation.placement.anchorAtShapes = true;
}

Annotation::Length LengthOf(const Measure& measure) {
  Annotation::Length length;
  length.value = measure.value;
  if (measure.unit.IsLength()) length.metres = measure.unit.factor;
  return length;
}

Handle(XCAFDimTolObjects_DatumObject) NewDatum(const std::string& letter) {
  Handle(XCAFDimTolObjects_DatumObject) datum = new XCAFDimTolObjects_DatumObject;
  datum->SetName(new TCollection_HAsciiString(letter.c_str()));
  return datum;
}

void AddDimension(ReadSession& session, const SemanticDimension& dimension) {
  Annotation probe;
  probe.dimension = new XCAFDimTolObjects_DimensionObject;
  XCAFDimTolObjects_DimensionType type = XCAFDimTolObjects_DimensionType_Location_None;
  if (dimension.angular) {
    type = dimension.location ? XCAFDimTolObjects_DimensionType_Location_Angular
                              : XCAFDimTolObjects_DimensionType_Size_Angular;
  } else if (!STEPCAFControl_GDTProperty::GetDimType(new TCollection_HAsciiString(dimension.name.c_str()), type)) {
    type = XCAFDimTolObjects_DimensionType_Location_None;
  }
  probe.dimension->SetType(type);
  // A location of a kind the file does not name is still a distance.
  const bool unnamedLocation = dimension.location && type == XCAFDimTolObjects_DimensionType_Location_None;
  Annotation& annotation = AddAnnotation(
      session, AnnotationKind::Dimension,
      unnamedLocation ? QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DIMENSION_DISTANCE : DimensionNodeName(probe));
  annotation.dimension = probe.dimension;
  annotation.entityNumber = static_cast<int>(dimension.id);
  annotation.count = dimension.count;
  SetAppliedItems(annotation, dimension.appliesTo);
}

void AddTolerance(ReadSession& session, const SemanticTolerance& semantic) {
  Handle(XCAFDimTolObjects_GeomToleranceObject) tolerance = new XCAFDimTolObjects_GeomToleranceObject;
  const XCAFDimTolObjects_GeomToleranceType type = ToleranceTypeOf(semantic.type);
  tolerance->SetType(type);
  for (const std::string& name : semantic.modifiers) {
    XCAFDimTolObjects_GeomToleranceModif modifier;
    XCAFDimTolObjects_GeomToleranceMatReqModif material;
    if (FindNamed(kMaterialModifiers, name, material)) {
      tolerance->SetMaterialRequirementModifier(material);
    } else if (FindNamed(kToleranceModifiers, name, modifier)) {
      tolerance->AddModifier(modifier);
    }
  }
  XCAFDimTolObjects_GeomToleranceTypeValue zone = XCAFDimTolObjects_GeomToleranceTypeValue_None;
  if (!semantic.zoneForm.empty() &&
      STEPCAFControl_GDTProperty::GetTolValueType(new TCollection_HAsciiString(semantic.zoneForm.c_str()), zone)) {
    tolerance->SetTypeOfValue(zone);
  }
  if (semantic.projected) tolerance->SetZoneModifier(XCAFDimTolObjects_GeomToleranceZoneModif_Projected);
  if (semantic.nonUniform) tolerance->SetZoneModifier(XCAFDimTolObjects_GeomToleranceZoneModif_NonUniform);
  Annotation& annotation = AddAnnotation(session, AnnotationKind::GeometricTolerance, ToleranceNodeName(type));
  annotation.projectedLength = LengthOf(semantic.projectedLength);
  annotation.unequallyDisposed = semantic.unequallyDisposed;
  annotation.displacement = LengthOf(semantic.displacement);
  annotation.perUnit = semantic.perUnit;
  annotation.unitSize = LengthOf(semantic.unitSize);
  annotation.secondUnitSize = LengthOf(semantic.secondUnitSize);
  annotation.areaForm = semantic.areaForm;
  annotation.tolerance = tolerance;
  annotation.entityNumber = static_cast<int>(semantic.id);
  annotation.count = semantic.count;
  SetAppliedItems(annotation, semantic.appliesTo);
  for (const SemanticDatumReference& reference : semantic.datums) {
    Handle(XCAFDimTolObjects_DatumObject) datum = NewDatum(reference.letter);
    datum->SetPosition(reference.position);
    for (const std::string& name : reference.modifiers) {
      XCAFDimTolObjects_DatumSingleModif modifier;
      if (FindNamed(kDatumModifiers, name, modifier)) datum->AddModifier(modifier);
    }
    annotation.datumReferences.push_back(datum);
  }
}

// A datum is presented by the callouts of its datum features: their numbers
// go with it, as Open CASCADE ties them to its datum labels.
void AddDatum(ReadSession& session, const SemanticDatum& datum) {
  Annotation& annotation =
      AddAnnotation(session, AnnotationKind::Datum, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_SIMPLE);
  annotation.datum = NewDatum(datum.letter);
  annotation.entityNumber = static_cast<int>(datum.id);
  annotation.relatedNumbers.push_back(static_cast<int>(datum.id));
  for (long long feature : datum.features) annotation.relatedNumbers.push_back(static_cast<int>(feature));
  SetAppliedItems(annotation, datum.appliesTo);
}

// A datum target shows as its letter and number ("L1").
void AddDatumTarget(ReadSession& session, const SemanticDatumTarget& target) {
  Annotation& annotation =
      AddAnnotation(session, AnnotationKind::Datum, QELTVisualizationSceneGraphNode::QELT_VIS_NODE_DATUM_TARGET);
  annotation.datum = NewDatum(target.letter + target.number);
  annotation.datum->IsDatumTarget(Standard_True);
  annotation.entityNumber = static_cast<int>(target.id);
  // The size is written in the unit the file gives its first length.
  MeasureUnit unit;
  for (const Measure* size : {&target.diameter, &target.length, &target.width}) {
    if (!unit.IsKnown() && size->value > 0.0 && size->unit.IsLength()) unit = size->unit;
  }
  annotation.valueUnit = unit.name;
  const auto inUnit = [&unit](const Measure& size) {
    Annotation::Length length = LengthOf(size);
    length.value = ConvertMeasure(size.value, size.unit, unit);
    return length;
  };
  annotation.targetDiameter = inUnit(target.diameter);
  annotation.targetLength = inUnit(target.length);
  annotation.targetWidth = inUnit(target.width);
  SetAppliedItems(annotation, target.appliesTo);
}

}  // namespace

void AddFileSemantics(ReadSession& session, StepFile& file) {
  SemanticData data;
  DecodeSemantics(file, data);
  AddFileSemantics(session, data);
}

void AddFileSemantics(ReadSession& session, const SemanticData& data) {
  // Annotations name their entity by an int, as Open CASCADE does.
  const auto fits = [&session](long long id) {
    if (id <= INT_MAX) return true;
    session.Warn("AP242 semantics: #" + std::to_string(id) + " numbered beyond the reader's range, skipped");
    return false;
  };
  for (const SemanticDimension& dimension : data.dimensions) {
    if (fits(dimension.id)) AddDimension(session, dimension);
  }
  for (const SemanticTolerance& tolerance : data.tolerances) {
    if (fits(tolerance.id)) AddTolerance(session, tolerance);
  }
  for (const SemanticDatum& datum : data.datums) {
    if (fits(datum.id)) AddDatum(session, datum);
  }
  for (const SemanticDatumTarget& target : data.datumTargets) {
    if (fits(target.id)) AddDatumTarget(session, target);
  }
}

}  // namespace qelt_step
