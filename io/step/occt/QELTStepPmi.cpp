// Semantic PMI: the PMI bodies of dimensions, geometric tolerances, datums
// and notes, each under the group node of its kind (AddAnnotation), and their
// texts: WritePmiTexts, run after anything that completes the semantics or
// places the texts, composes and adds them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <TCollection_HAsciiString.hxx>
#include <gp_Vec.hxx>

#include "QELTDefaultVisualizationFont.h"
#include "QELTDefaultVisualizationText.h"
#include "QELTDefaultVisualizationTextProperties.h"
#include "QELTIoConventions.h"
#include "QELTModelFill.h"
#include "QELTStepInternal.h"

namespace qelt_step {
namespace {

// ---- words and symbols -----------------------------------------------------

using XType = XCAFDimTolObjects_GeomToleranceType;

// The one table of tolerance kinds: the entity that names each in a file, its
// type in the semantic objects, its node name, its symbol and its name.
struct ToleranceKind {
  const char* entity;
  XType type;
  const QELTString& node;
  const char16_t* symbol;
  const char* words;
};

const ToleranceKind* ToleranceKinds(std::size_t& count) {
  using N = QELTVisualizationSceneGraphNode;
  static const ToleranceKind kKinds[] = {
      {"ANGULARITY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Angularity, N::QELT_VIS_NODE_GEOMTOL_ANGULARITY, u"\u2220", "Angularity"},
      {"CIRCULAR_RUNOUT_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_CircularRunout, N::QELT_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR, u"\u2197",
       "Circular runout"},
      {"ROUNDNESS_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_CircularityOrRoundness, N::QELT_VIS_NODE_GEOMTOL_CIRCULARITY, u"\u25CB",
       "Circularity"},
      {"COAXIALITY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Coaxiality, N::QELT_VIS_NODE_GEOMTOL_CONCENTRICITY, u"\u25CE", "Coaxiality"},
      {"CONCENTRICITY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Concentricity, N::QELT_VIS_NODE_GEOMTOL_CONCENTRICITY, u"\u25CE",
       "Concentricity"},
      {"CYLINDRICITY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Cylindricity, N::QELT_VIS_NODE_GEOMTOL_CYLINDRICITY, u"\u232D",
       "Cylindricity"},
      {"FLATNESS_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Flatness, N::QELT_VIS_NODE_GEOMTOL_FLATNESS, u"\u23E5", "Flatness"},
      {"PARALLELISM_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Parallelism, N::QELT_VIS_NODE_GEOMTOL_PARALLELISM, u"\u2225", "Parallelism"},
      {"PERPENDICULARITY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Perpendicularity, N::QELT_VIS_NODE_GEOMTOL_PERPENDICULARITY, u"\u27C2",
       "Perpendicularity"},
      {"POSITION_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Position, N::QELT_VIS_NODE_GEOMTOL_POSITION, u"\u2316", "Position"},
      {"LINE_PROFILE_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_ProfileOfLine, N::QELT_VIS_NODE_GEOMTOL_PROFILE_LINE, u"\u2312",
       "Profile of a line"},
      {"SURFACE_PROFILE_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_ProfileOfSurface, N::QELT_VIS_NODE_GEOMTOL_PROFILE_SURFACE, u"\u2313",
       "Profile of a surface"},
      {"STRAIGHTNESS_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Straightness, N::QELT_VIS_NODE_GEOMTOL_STRAIGHTNESS, u"\u23E4",
       "Straightness"},
      {"SYMMETRY_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_Symmetry, N::QELT_VIS_NODE_GEOMTOL_SYMMETRY, u"\u232F", "Symmetry"},
      {"TOTAL_RUNOUT_TOLERANCE", XCAFDimTolObjects_GeomToleranceType_TotalRunout, N::QELT_VIS_NODE_GEOMTOL_RUNOUT_TOTAL, u"\u2330",
       "Total runout"},
  };
  count = sizeof kKinds / sizeof kKinds[0];
  return kKinds;
}

const ToleranceKind* FindToleranceKind(XType type) {
  std::size_t count = 0;
  const ToleranceKind* kinds = ToleranceKinds(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (kinds[i].type == type) return &kinds[i];
  }
  return nullptr;
}

// What a tolerance modifier adds to the value cell; null for the modifiers
// drawn on the leader (all around, all over) rather than in the frame.
const char16_t* ToleranceModifierText(XCAFDimTolObjects_GeomToleranceModif modifier) {
  switch (modifier) {
    case XCAFDimTolObjects_GeomToleranceModif_Any_Cross_Section: return u"ACS";
    case XCAFDimTolObjects_GeomToleranceModif_Common_Zone: return u"CZ";
    case XCAFDimTolObjects_GeomToleranceModif_Each_Radial_Element: return u"EACH RADIAL ELEMENT";
    case XCAFDimTolObjects_GeomToleranceModif_Free_State: return u"\u24BB";
    case XCAFDimTolObjects_GeomToleranceModif_Least_Material_Requirement: return u"\u24C1";
    case XCAFDimTolObjects_GeomToleranceModif_Line_Element: return u"LE";
    case XCAFDimTolObjects_GeomToleranceModif_Major_Diameter: return u"MD";
    case XCAFDimTolObjects_GeomToleranceModif_Maximum_Material_Requirement: return u"\u24C2";
    case XCAFDimTolObjects_GeomToleranceModif_Minor_Diameter: return u"LD";
    case XCAFDimTolObjects_GeomToleranceModif_Not_Convex: return u"NC";
    case XCAFDimTolObjects_GeomToleranceModif_Pitch_Diameter: return u"PD";
    case XCAFDimTolObjects_GeomToleranceModif_Reciprocity_Requirement: return u"\u24C7";
    case XCAFDimTolObjects_GeomToleranceModif_Separate_Requirement: return u"SEP REQT";
    case XCAFDimTolObjects_GeomToleranceModif_Statistical_Tolerance: return u"\u27E8ST\u27E9";
    case XCAFDimTolObjects_GeomToleranceModif_Tangent_Plane: return u"\u24C9";
    default: return nullptr;
  }
}

const char16_t* DatumModifierText(XCAFDimTolObjects_DatumSingleModif modifier) {
  switch (modifier) {
    case XCAFDimTolObjects_DatumSingleModif_AnyCrossSection: return u"ACS";
    case XCAFDimTolObjects_DatumSingleModif_ContactingFeature: return u"CF";
    case XCAFDimTolObjects_DatumSingleModif_FreeState: return u"\u24BB";
    case XCAFDimTolObjects_DatumSingleModif_LeastMaterialRequirement: return u"\u24C1";
    case XCAFDimTolObjects_DatumSingleModif_MajorDiameter: return u"MD";
    case XCAFDimTolObjects_DatumSingleModif_MaximumMaterialRequirement: return u"\u24C2";
    case XCAFDimTolObjects_DatumSingleModif_MinorDiameter: return u"LD";
    case XCAFDimTolObjects_DatumSingleModif_PitchDiameter: return u"PD";
    case XCAFDimTolObjects_DatumSingleModif_Line: return u"[SL]";
    case XCAFDimTolObjects_DatumSingleModif_Plane: return u"[PL]";
    case XCAFDimTolObjects_DatumSingleModif_Point: return u"[PT]";
    default: return nullptr;
  }
}

std::u16string Utf16(const std::string& utf8) {
  const QELTString text = ToQelt(utf8);
  std::u16string units(static_cast<std::size_t>(text.length()) + 1, u'\0');
  text.convertToWideCharacter(units.data(), static_cast<int>(units.size()));
  units.resize(static_cast<std::size_t>(text.length()));
  return units;
}

std::string Utf8(const std::u16string& units) { return ToUtf8(QELTString(units.c_str())); }

// How an annotation writes its numbers: inch drawings (ASME) write a value
// below one without its leading zero (".438"), metric ones with it ("0.5").
// They also write a dimension and its tolerances with the decimal places the
// file asks for ("1.500 ±.005"); metric ones drop trailing zeros.
struct NumberStyle {
  bool leadingZero = true;
  int decimals = -1;  // -1: as many as the value needs
};

NumberStyle StyleOf(const Annotation& annotation) {
  NumberStyle style;
  style.leadingZero = annotation.valueUnit != "in";
  if (!style.leadingZero) style.decimals = annotation.decimals;
  return style;
}

// A length or angle as a drawing shows it: up to six significant digits,
// no trailing zeros; with the style's decimal places where they lose nothing.
std::u16string Number(double value, NumberStyle style = NumberStyle()) {
  char buffer[48];
  if (std::fabs(value) < 5e-13) value = 0.0;
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  if (style.decimals >= 0) {
    char fixed[48];
    std::snprintf(fixed, sizeof fixed, "%.*f", style.decimals, value);
    if (std::fabs(std::strtod(fixed, nullptr) - value) <= 1e-9 * std::max(1.0, std::fabs(value))) {
      std::snprintf(buffer, sizeof buffer, "%s", fixed);
    }
  }
  std::string text = buffer;
  if (!style.leadingZero && text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (!style.leadingZero && text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return Utf16(text);
}

std::u16string Signed(double value, NumberStyle style) {
  return (value < 0.0 ? u"\u2212" : u"+") + Number(std::fabs(value), style);
}

std::u16string DatumLetter(const Handle(XCAFDimTolObjects_DatumObject) & datum) {
  return datum->GetName().IsNull() ? std::u16string() : Utf16(ToUtf8(datum->GetName()));
}

bool IsDiameter(XCAFDimTolObjects_DimensionType type) {
  return type == XCAFDimTolObjects_DimensionType_Size_Diameter ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalMinorDiameter ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalMajorDiameter ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalHighMajorDiameter ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalLowMajorDiameter;
}

bool IsRadius(XCAFDimTolObjects_DimensionType type) {
  return type == XCAFDimTolObjects_DimensionType_Size_Radius ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalMinorRadius ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalMajorRadius ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalHighMajorRadius ||
         type == XCAFDimTolObjects_DimensionType_Size_ToroidalLowMajorRadius;
}

bool IsAngle(XCAFDimTolObjects_DimensionType type) {
  return type == XCAFDimTolObjects_DimensionType_Location_Angular ||
         type == XCAFDimTolObjects_DimensionType_Size_Angular;
}

bool HasDimensionModifier(const Handle(XCAFDimTolObjects_DimensionObject) & dimension,
                          XCAFDimTolObjects_DimensionModif wanted) {
  const XCAFDimTolObjects_DimensionModifiersSequence modifiers = dimension->GetModifiers();
  for (int i = 1; i <= modifiers.Length(); ++i) {
    if (modifiers.Value(i) == wanted) return true;
  }
  return false;
}

// What stands before the value: the size's symbol (a controlled radius is
// CR instead of R), the square symbol of a square feature.
std::u16string DimensionPrefix(const Handle(XCAFDimTolObjects_DimensionObject) & dimension) {
  const XCAFDimTolObjects_DimensionType type = dimension->GetType();
  const bool controlled = HasDimensionModifier(dimension, XCAFDimTolObjects_DimensionModif_ControlledRadius);
  std::u16string prefix = HasDimensionModifier(dimension, XCAFDimTolObjects_DimensionModif_Square) ? u"\u25A1" : u"";
  if (IsDiameter(type)) return prefix + u"\u2300";
  if (type == XCAFDimTolObjects_DimensionType_Size_SphericalDiameter) return prefix + u"S\u2300";
  if (IsRadius(type)) return prefix + (controlled ? u"CR" : u"R");
  if (type == XCAFDimTolObjects_DimensionType_Size_SphericalRadius) return prefix + u"SR";
  return prefix;
}

}  // namespace

const QELTString& DimensionNodeName(const Annotation& annotation) {
  using N = QELTVisualizationSceneGraphNode;
  const XCAFDimTolObjects_DimensionType type = annotation.dimension->GetType();
  if (IsDiameter(type) || type == XCAFDimTolObjects_DimensionType_Size_SphericalDiameter) {
    return N::QELT_VIS_NODE_DIMENSION_DIAMETER;
  }
  if (IsRadius(type) || type == XCAFDimTolObjects_DimensionType_Size_SphericalRadius) {
    return N::QELT_VIS_NODE_DIMENSION_RADIUS;
  }
  if (IsAngle(type)) return N::QELT_VIS_NODE_DIMENSION_ANGLE;
  if (type == XCAFDimTolObjects_DimensionType_Location_Oriented) return N::QELT_VIS_NODE_DIMENSION_ORIENTED_LINEAR;
  if (type == XCAFDimTolObjects_DimensionType_Size_CurveLength) return N::QELT_VIS_NODE_DIMENSION_LENGTH;
  if (type == XCAFDimTolObjects_DimensionType_Size_Thickness) return N::QELT_VIS_NODE_DIMENSION_LINEAR;
  if (type >= XCAFDimTolObjects_DimensionType_Location_CurvedDistance &&
      type <= XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromInnerToInner) {
    return N::QELT_VIS_NODE_DIMENSION_DISTANCE;
  }
  return N::QELT_VIS_NODE_DIMENSION_UNKNOWN;
}

XCAFDimTolObjects_GeomToleranceType ToleranceTypeOf(const std::string& entity) {
  std::size_t count = 0;
  const ToleranceKind* kinds = ToleranceKinds(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (entity == kinds[i].entity) return kinds[i].type;
  }
  return XCAFDimTolObjects_GeomToleranceType_None;
}

const QELTString& ToleranceNodeName(XCAFDimTolObjects_GeomToleranceType type) {
  const ToleranceKind* kind = FindToleranceKind(type);
  return kind ? kind->node : QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_UNKNOWN;
}

namespace {

// ---- composing texts --------------------------------------------------------

std::u16string ValueText(const Annotation& annotation);

// How many features of a pattern an annotation applies to, as drawings write
// it (6X); empty for one.
std::u16string CountText(const Annotation& annotation) {
  return annotation.count > 0 ? Utf16(std::to_string(annotation.count) + "X") : std::u16string();
}

// A dimension as drawings write it: a basic dimension boxed (in square
// brackets, a text's box), a reference dimension in parentheses, a
// statistical tolerance followed by ⟨ST⟩.
std::u16string DimensionText(const Annotation& annotation) {
  std::u16string text = ValueText(annotation);
  if (text.empty()) return text;
  if (HasDimensionModifier(annotation.dimension, XCAFDimTolObjects_DimensionModif_StatisticalTolerance)) {
    text += u" \u27E8ST\u27E9";
  }
  if (annotation.basic) text = u"[" + text + u"]";
  if (annotation.reference) text = u"(" + text + u")";
  return CountText(annotation) + (annotation.count > 0 ? u" " : u"") + text;
}

std::u16string ValueText(const Annotation& annotation) {
  const Handle(XCAFDimTolObjects_DimensionObject)& dimension = annotation.dimension;
  const XCAFDimTolObjects_DimensionType type = dimension->GetType();
  const std::u16string unit = IsAngle(type) ? u"\u00B0" : u"";
  const std::u16string prefix = DimensionPrefix(dimension);
  const NumberStyle style = StyleOf(annotation);
  if (dimension->IsDimWithRange()) {
    return prefix + Number(dimension->GetLowerBound(), style) + unit + u"\u2013" +
           Number(dimension->GetUpperBound(), style) + unit;
  }
  if (dimension->GetValues().IsNull() || dimension->GetValues()->Length() == 0) return std::u16string();
  std::u16string text = prefix + Number(dimension->GetValue(), style) + unit;
  if (!annotation.fitClass.empty()) text += u" " + Utf16(annotation.fitClass);
  if (dimension->IsDimWithPlusMinusTolerance()) {
    const double upper = dimension->GetUpperTolValue();
    const double lower =
        annotation.hasSignedLowerTolerance ? annotation.signedLowerTolerance : -dimension->GetLowerTolValue();
    if (std::fabs(upper + lower) < 1e-12 && upper > 0.0) {
      text += u" \u00B1" + Number(upper, style) + unit;
    } else {
      // A zero lower tolerance is drawn unsigned in metric ("+0.2/0"), a zero
      // upper one with its sign ("+0/-0.2"); an inch drawing signs a zero
      // lower one too, with the places the file asks for ("+.003/−.000").
      const std::u16string zero = style.leadingZero ? Number(0.0) : u"\u2212" + Number(0.0, style);
      text += u" " + Signed(upper, style) + unit + u"/" + (lower == 0.0 ? zero : Signed(lower, style)) + unit;
    }
  }
  return text;
}

// "/15" of a tolerance per unit length, "/25×25" per rectangular or square
// area, "/⌀10" per circular area; empty for others.
std::u16string UnitBasis(const Annotation& annotation, NumberStyle style) {
  if (!annotation.perUnit) return std::u16string();
  const std::u16string size = Number(annotation.unitSize.value, style);
  if (annotation.areaForm == "CIRCULAR") return u"/\u2300" + size;
  if (annotation.areaForm == "SQUARE") return u"/" + size + u"\u00D7" + size;
  if (annotation.areaForm == "RECTANGULAR") {
    return u"/" + size + u"\u00D7" + Number(annotation.secondUnitSize.value, style);
  }
  return u"/" + size;
}

std::u16string ValueCell(const Annotation& annotation, NumberStyle style) {
  const Handle(XCAFDimTolObjects_GeomToleranceObject)& tolerance = annotation.tolerance;
  std::u16string cell;
  if (tolerance->GetTypeOfValue() == XCAFDimTolObjects_GeomToleranceTypeValue_Diameter) cell += u"\u2300";
  if (tolerance->GetTypeOfValue() == XCAFDimTolObjects_GeomToleranceTypeValue_SphericalDiameter) cell += u"S\u2300";
  const XCAFDimTolObjects_GeomToleranceMatReqModif material = tolerance->GetMaterialRequirementModifier();
  // Open CASCADE reads some values as 0; a value of 0 is drawn only where a
  // material condition gives it meaning.
  if (tolerance->GetValue() != 0.0 || material != XCAFDimTolObjects_GeomToleranceMatReqModif_None) {
    cell += Number(tolerance->GetValue(), style);
  }
  cell += UnitBasis(annotation, style);
  if (annotation.unequallyDisposed) cell += u" \u24CA " + Number(annotation.displacement.value, style);
  if (material == XCAFDimTolObjects_GeomToleranceMatReqModif_M) cell += u" \u24C2";
  if (material == XCAFDimTolObjects_GeomToleranceMatReqModif_L) cell += u" \u24C1";
  const XCAFDimTolObjects_GeomToleranceModifiersSequence& modifiers = tolerance->GetModifiers();
  for (int i = 1; i <= modifiers.Length(); ++i) {
    if (const char16_t* text = ToleranceModifierText(modifiers.Value(i))) cell += std::u16string(u" ") + text;
  }
  if (tolerance->GetZoneModifier() == XCAFDimTolObjects_GeomToleranceZoneModif_Projected) {
    cell += u" \u24C5 " + Number(tolerance->GetValueOfZoneModifier(), style);
  }
  if (tolerance->GetZoneModifier() == XCAFDimTolObjects_GeomToleranceZoneModif_NonUniform) cell += u" UZ";
  return cell;
}

// The datum cells: one per frame position, references of one position joined
// by '-' (a common datum), each letter followed by its modifiers.
std::vector<std::u16string> DatumCells(const std::vector<Handle(XCAFDimTolObjects_DatumObject)>& references) {
  std::map<int, std::u16string> byPosition;
  for (const Handle(XCAFDimTolObjects_DatumObject) & datum : references) {
    std::u16string reference = DatumLetter(datum);
    const XCAFDimTolObjects_DatumModifiersSequence& modifiers = datum->GetModifiers();
    for (int i = 1; i <= modifiers.Length(); ++i) {
      if (const char16_t* text = DatumModifierText(modifiers.Value(i))) reference += std::u16string(u" ") + text;
    }
    std::u16string& cell = byPosition[datum->GetPosition()];
    cell += (cell.empty() ? u"" : u"-") + reference;
  }
  std::vector<std::u16string> cells;
  for (const auto& entry : byPosition) cells.push_back(entry.second);
  return cells;
}

// A datum's letter; a datum target's letter and number, with the size of a
// circular or rectangular target area on the line above them, as the
// target's symbol shows it in its upper half (⌀6 over A1, 10×5 over A2).
std::u16string DatumText(const Annotation& annotation) {
  const std::u16string letter = DatumLetter(annotation.datum);
  const NumberStyle style = StyleOf(annotation);
  std::u16string size;
  if (annotation.targetDiameter.value > 0.0) {
    size = u"\u2300" + Number(annotation.targetDiameter.value, style);
  } else if (annotation.targetLength.value > 0.0 && annotation.targetWidth.value > 0.0) {
    size = Number(annotation.targetLength.value, style) + u"\u00D7" + Number(annotation.targetWidth.value, style);
  }
  return size.empty() || letter.empty() ? letter : size + u"\n" + letter;
}

// A frame's cells; a lower row of a composite starts at its value, the
// symbol being the top row's.
std::u16string ToleranceText(const Annotation& annotation) {
  const ToleranceKind* kind = FindToleranceKind(annotation.tolerance->GetType());
  std::u16string text;
  if (!annotation.rowOf) {
    text = kind ? kind->symbol : u"";
    text += qelt_io::kCellSeparator;
  }
  text += ValueCell(annotation, StyleOf(annotation));
  for (const std::u16string& cell : DatumCells(annotation.datumReferences)) {
    text += qelt_io::kCellSeparator;
    text += cell;
  }
  return text;
}

bool HasModifier(const Handle(XCAFDimTolObjects_GeomToleranceObject) & tolerance,
                 XCAFDimTolObjects_GeomToleranceModif wanted) {
  const XCAFDimTolObjects_GeomToleranceModifiersSequence& modifiers = tolerance->GetModifiers();
  for (int i = 1; i <= modifiers.Length(); ++i) {
    if (modifiers.Value(i) == wanted) return true;
  }
  return false;
}

// A framed text on one line, its cells split by " | ".
std::u16string OneLine(const std::u16string& text) {
  std::u16string line;
  for (char16_t unit : text) {
    if (unit == qelt_io::kCellSeparator) {
      line += u" | ";
    } else {
      line += unit;
    }
  }
  return line;
}

// The body's display name: the kind in words and the text on one line (a
// composite's rows split by " / "), with what the leader carries (all
// around, all over).
std::string DisplayName(const Annotation& annotation, const std::u16string& text,
                        const std::vector<std::u16string>& rows = {}) {
  std::u16string line = text.empty() ? u"" : u" " + OneLine(text);
  for (const std::u16string& row : rows) line += u" / " + OneLine(row);
  switch (annotation.kind) {
    case AnnotationKind::GeometricTolerance: {
      const ToleranceKind* kind = FindToleranceKind(annotation.tolerance->GetType());
      if (annotation.count > 0) line = u" " + CountText(annotation) + line;
      std::string name = std::string(kind ? kind->words : "Geometric tolerance") + Utf8(line);
      if (HasModifier(annotation.tolerance, XCAFDimTolObjects_GeomToleranceModif_All_Around)) name += ", all around";
      if (HasModifier(annotation.tolerance, XCAFDimTolObjects_GeomToleranceModif_All_Over)) name += ", all over";
      return name;
    }
    case AnnotationKind::Dimension: return "Dimension" + Utf8(line);
    case AnnotationKind::Datum: return "Datum" + Utf8(line);
    case AnnotationKind::Note: return "Note" + Utf8(line);
  }
  return Utf8(line);
}

// ---- building the bodies ------------------------------------------------------

struct KindWords {
  const char* pidWord;
  const QELTString& group;
};

KindWords WordsOf(AnnotationKind kind) {
  using N = QELTVisualizationSceneGraphNode;
  switch (kind) {
    case AnnotationKind::Dimension: return {"Dimension", N::QELT_VIS_NODE_DIMENSIONS};
    case AnnotationKind::GeometricTolerance: return {"GeomTol", N::QELT_VIS_NODE_GEOMTOLS};
    case AnnotationKind::Datum: return {"Datum", N::QELT_VIS_NODE_DATUMS};
    case AnnotationKind::Note: break;
  }
  return {"Note", N::QELT_VIS_NODE_NOTES};
}

QELTDefaultVisualizationSceneGraphNode* GroupNode(ReadSession& session, const QELTString& name) {
  const std::string key = ToUtf8(name);
  for (auto& group : session.pmiGroups) {
    if (group.first == key) return group.second;
  }
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(name);
  qelt_io::Require(session.pmi->AddChild(node), "the PMI group " + key);
  session.pmiGroups.emplace_back(key, node);
  return node;
}

// A text at `placement`, reading along its direction in its plane.
QELTDefaultVisualizationTextHandle NewText(const std::u16string& string, const TextPlacement& placement,
                                           double defaultHeight) {
  QELTDefaultVisualizationFontHandle font(new QELTDefaultVisualizationFont);
  qelt_io::Require(font->SetTextHeight(static_cast<float>(placement.height > 0.0 ? placement.height : defaultHeight)),
                   "the height of a text");
  QELTDefaultVisualizationTextPropertiesHandle properties(new QELTDefaultVisualizationTextProperties);
  float anchor[3] = {static_cast<float>(placement.anchor.X()), static_cast<float>(placement.anchor.Y()),
                     static_cast<float>(placement.anchor.Z())};
  float direction[3] = {static_cast<float>(placement.direction.X()), static_cast<float>(placement.direction.Y()),
                        static_cast<float>(placement.direction.Z())};
  float normal[3] = {static_cast<float>(placement.normal.X()), static_cast<float>(placement.normal.Y()),
                     static_cast<float>(placement.normal.Z())};
  qelt_io::Require(properties->SetTextProperties(anchor, direction, normal), "the placement of a text");
  qelt_io::Require(properties->SetFont(QELTVisualizationFontHandle(font)), "the font of a text");
  QELTDefaultVisualizationTextHandle text(new QELTDefaultVisualizationText);
  qelt_io::Require(text->SetText(QELTString(string.c_str()), properties, NewSrgbColor(0, 0, 0), nullptr), "a text");
  return text;
}

// Drawings letter their annotations 3.5 mm high.
double DefaultTextHeight(ReadSession& session) {
  QELTUnit unit = QELT_UNIT_NONE;
  session.model.GetDocument().GetUnit(unit);
  const double metres = qelt_io::MetresPerUnit(unit);
  return metres > 0.0 ? 0.0035 / metres : 3.5;
}

}  // namespace

Annotation& AddAnnotation(ReadSession& session, AnnotationKind kind, const QELTString& leafName) {
  const KindWords words = WordsOf(kind);
  session.annotations.emplace_back();
  Annotation& annotation = session.annotations.back();
  annotation.kind = kind;
  annotation.pid = std::string("PMI-") + words.pidWord + "-" +
                   std::to_string(++session.annotationCounts[static_cast<std::size_t>(kind)]);
  annotation.group = ToUtf8(words.group);
  QELTDefaultVisualizationPMIBodyHandle body(new QELTDefaultVisualizationPMIBody);
  qelt_io::Require(body->SetPID(ToQelt(annotation.pid)), "the PID of " + annotation.pid);
  QELTDefaultVisualizationSceneGraphNodeHandle node = NewNode(leafName);
  qelt_io::Require(node->SetVisualizationPMIBody(body), "the PMI body " + annotation.pid);
  qelt_io::Require(GroupNode(session, words.group)->AddChild(node), "the node of " + annotation.pid);
  annotation.body = body;
  annotation.node = node;
  return annotation;
}

std::u16string ComposeText(const Annotation& annotation) {
  switch (annotation.kind) {
    case AnnotationKind::Dimension: return annotation.dimension.IsNull() ? u"" : DimensionText(annotation);
    case AnnotationKind::GeometricTolerance: return annotation.tolerance.IsNull() ? u"" : ToleranceText(annotation);
    case AnnotationKind::Datum: return annotation.datum.IsNull() ? u"" : DatumText(annotation);
    case AnnotationKind::Note: return Utf16(annotation.noteText);
  }
  return std::u16string();
}

// The centre of the box of the shapes an annotation applies to; false when
// none of them was transferred.
static bool AppliedShapesCentre(const ReadSession& session, const Annotation& annotation, gp_Pnt& centre) {
  Bnd_Box box;
  for (int number : annotation.appliedEntities) {
    auto found = session.entityShapes.find(number);
    if (found != session.entityShapes.end()) BRepBndLib::Add(found->second, box);
  }
  if (box.IsVoid()) return false;
  centre = (box.CornerMin().XYZ() + box.CornerMax().XYZ()) / 2.0;
  return true;
}

void AnchorAtReferredShapes(ReadSession& session) {
  for (Annotation& annotation : session.annotations) {
    TextPlacement& placement = annotation.placement;
    gp_Pnt centre;
    if (placement.anchorAtShapes && placement.approximate && AppliedShapesCentre(session, annotation, centre)) {
      placement.anchor = centre;
    }
  }
}

// A file draws a dimension's tolerances stacked beside its value, so the box
// of its glyphs is taller than one line; the composed text is one line and
// gets the height at which it is as long as the drawing (an average character
// is about 0.6 of the height wide), never more than the box's own height.
static TextPlacement FittedToDrawing(const TextPlacement& placement, const std::u16string& text, double defaultHeight) {
  if (placement.drawnLength <= 0.0 || text.find(qelt_io::kCellSeparator) != std::u16string::npos) return placement;
  std::size_t characters = 0;
  for (char16_t unit : text) characters += (unit & 0xFC00) != 0xDC00;  // code points, not surrogate halves
  if (characters == 0) return placement;
  constexpr double kAverageAdvance = 0.6;
  TextPlacement fitted = placement;
  const double height = placement.height > 0.0 ? placement.height : defaultHeight;
  fitted.height = std::min(height, placement.drawnLength / (kAverageAdvance * static_cast<double>(characters)));
  return fitted;
}

// Where a text above a frame stands: framed texts stand a fifth of the
// frame's height above its bottom and are two fifths of it high, so the
// frame's top is two text heights above their baseline; a quarter more
// leaves a gap.
static TextPlacement AboveFrame(const TextPlacement& placement, double defaultHeight) {
  TextPlacement above = placement;
  const double height = placement.height > 0.0 ? placement.height : defaultHeight;
  const gp_Vec up = gp_Vec(placement.normal).Crossed(gp_Vec(placement.direction));
  if (up.Magnitude() > 1e-9) above.anchor.Translate(up.Normalized() * (2.25 * height));
  return above;
}

// The unit an annotation's values are written in: the file's, else the
// document's (Open CASCADE's values) or degrees for an angle; none for datums
// and notes.
static std::string UnitOfValues(ReadSession& session, const Annotation& annotation) {
  if (!annotation.valueUnit.empty()) return annotation.valueUnit;
  if (annotation.kind == AnnotationKind::Dimension && IsAngle(annotation.dimension->GetType())) return "deg";
  if (annotation.kind != AnnotationKind::Dimension && annotation.kind != AnnotationKind::GeometricTolerance) return "";
  QELTUnit unit = QELT_UNIT_NONE;
  session.model.GetDocument().GetUnit(unit);
  return unit == QELT_UNIT_NONE ? "" : qelt_io::UnitName(unit);
}

namespace {

// Takes the bodies of `dropped` (by PID) out of their group nodes; their
// annotations keep no body or node.
void DropBodies(ReadSession& session, const std::set<std::string>& dropped) {
  for (auto& [name, group] : session.pmiGroups) {
    std::vector<QELTVisualizationSceneGraphNodeHandle> kept;
    int count = 0;
    group->GetChildCount(count);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      QELTVisualizationSceneGraphNode* child = nullptr;
      QELTVisualizationPMIBody* body = nullptr;
      if (group->GetChildAt(i, child) != QELT_S_OK || !child) continue;
      child->GetVisualizationPMIBody(body);
      QELTString pid;
      if (body) body->GetPID(pid);
      if (body && dropped.count(ToUtf8(pid))) {
        changed = true;
      } else {
        kept.emplace_back(child);
      }
    }
    if (!changed) continue;
    group->DetachChildren();
    for (const QELTVisualizationSceneGraphNodeHandle& child : kept) {
      qelt_io::Require(group->AddChild(child), "a PMI node kept in its group");
    }
  }
  for (Annotation& annotation : session.annotations) {
    if (!dropped.count(annotation.pid)) continue;
    annotation.body = nullptr;
    annotation.node = nullptr;
    annotation.cellStrokes = nullptr;
  }
}

}  // namespace

void JoinCompositeRows(ReadSession& session, const std::vector<std::pair<long long, long long>>& rows) {
  std::map<long long, Annotation*> tolerances;
  for (Annotation& annotation : session.annotations) {
    if (annotation.kind == AnnotationKind::GeometricTolerance && annotation.body && annotation.entityNumber > 0) {
      tolerances.emplace(annotation.entityNumber, &annotation);
    }
  }
  std::map<Annotation*, Annotation*> above;  // each row below, to the row above it
  for (const auto& [upper, lower] : rows) {
    auto top = tolerances.find(upper), row = tolerances.find(lower);
    if (top != tolerances.end() && row != tolerances.end()) above.emplace(row->second, top->second);
  }
  std::set<std::string> joined;
  for (const auto& entry : above) {
    // The top of the stack; a loop of rows has none and is left as it is.
    Annotation* top = entry.second;
    std::size_t steps = 0;
    for (auto next = above.find(top); next != above.end() && steps <= above.size(); next = above.find(top), ++steps) {
      top = next->second;
    }
    if (steps > above.size()) continue;
    entry.first->rowOf = top;
    joined.insert(entry.first->pid);
  }
  if (joined.empty()) return;
  DropBodies(session, joined);
  for (Annotation& annotation : session.annotations) {
    Annotation* top = annotation.rowOf;
    if (!top) continue;
    annotation.body = top->body;
    annotation.node = top->node;
    const XType type = top->tolerance->GetType();
    if (type == XCAFDimTolObjects_GeomToleranceType_Position) {
      qelt_io::Require(top->node->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_POSITION),
                       "the name of " + top->pid);
    } else if (type == XCAFDimTolObjects_GeomToleranceType_ProfileOfSurface) {
      qelt_io::Require(top->node->SetName(QELTVisualizationSceneGraphNode::QELT_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE),
                       "the name of " + top->pid);
    }
  }
}

void WritePmiTexts(ReadSession& session) {
  const double height = DefaultTextHeight(session);
  std::set<std::string> empty;
  // The lower rows of each composite, written with its top row.
  std::map<const Annotation*, std::vector<const Annotation*>> rowsOf;
  for (const Annotation& annotation : session.annotations) {
    if (annotation.rowOf && annotation.body) rowsOf[annotation.rowOf].push_back(&annotation);
  }
  for (const Annotation& annotation : session.annotations) {
    if (!annotation.body || annotation.rowOf) continue;
    const std::u16string text = ComposeText(annotation);
    std::vector<std::u16string> rowTexts;
    auto rows = rowsOf.find(&annotation);
    if (rows != rowsOf.end()) {
      for (const Annotation* row : rows->second) rowTexts.push_back(ComposeText(*row));
    }
    // The body names the semantic entity it shows, as mesh faces name theirs.
    if (annotation.kind != AnnotationKind::Note && annotation.entityNumber > 0) {
      qelt_io::Require(annotation.body->SetEntityID(NewEntityID(annotation.entityNumber)),
                       "the entity of " + annotation.pid);
    }
    qelt_io::Require(annotation.body->SetDisplayName(ToQelt(text.empty() && !annotation.drawingName.empty()
                                                                ? annotation.drawingName
                                                                : DisplayName(annotation, text, rowTexts))),
                     "the name of " + annotation.pid);
    if (text.empty()) {
      int wires = 0;
      annotation.body->GetWireCount(wires);
      QELTVisualizationMeshBody* glyphs = nullptr;
      if (annotation.node) annotation.node->GetVisualizationMeshBody(glyphs);
      if (wires > 0 || glyphs) continue;
      // A body with neither text nor drawing shows nothing: none is made.
      session.Warn(annotation.pid + " (" + (annotation.entityNumber > 0 ? "#" + std::to_string(annotation.entityNumber)
                                                                        : std::string("no entity")) +
                   "): neither a text nor a drawing to show, no PMI body");
      empty.insert(annotation.pid);
      continue;
    }
    const std::string unit = UnitOfValues(session, annotation);
    if (!unit.empty()) session.model.SetPmiUnit(annotation.pid, unit);
    if (!annotation.appliesTo.empty()) session.model.SetAppliesTo(annotation.pid, annotation.appliesTo);

    // A frame's pattern count stands above the frame, read before it.
    if (annotation.kind == AnnotationKind::GeometricTolerance && annotation.count > 0) {
      const std::u16string count = CountText(annotation);
      qelt_io::Require(annotation.body->AddText(NewText(count, AboveFrame(annotation.placement, height), height)),
                       "the count of " + annotation.pid);
      session.model.AddSentText(annotation.pid, Utf8(count));
    }
    qelt_io::Require(
        annotation.body->AddText(NewText(text, FittedToDrawing(annotation.placement, text, height), height)),
        "the text of " + annotation.pid);
    session.model.AddSentText(annotation.pid, Utf8(text));
    bool approximate = annotation.placement.approximate;
    for (std::size_t i = 0; rows != rowsOf.end() && i < rows->second.size(); ++i) {
      const Annotation& row = *rows->second[i];
      if (rowTexts[i].empty()) continue;
      qelt_io::Require(
          annotation.body->AddText(NewText(rowTexts[i], FittedToDrawing(row.placement, rowTexts[i], height), height)),
          "a row's text of " + annotation.pid);
      session.model.AddSentText(annotation.pid, Utf8(rowTexts[i]));
      approximate = approximate || row.placement.approximate;
    }
    if (approximate) session.model.MarkApproximateTextPlacement(annotation.pid);
  }
  if (!empty.empty()) DropBodies(session, empty);
  session.droppedPids = std::move(empty);
}

}  // namespace qelt_step
