#ifndef QELT_STEP_TESSELLATION_H
#define QELT_STEP_TESSELLATION_H

// Geometry given as tessellation instead of B-rep: TRIANGULATED_FACE,
// COMPLEX_TRIANGULATED_FACE (strips and fans), their surface-set forms, and
// the TESSELLATED_SHELL / TESSELLATED_SOLID that group them, each over a
// COORDINATES_LIST, with the colour its styled item gives. The triangles are
// taken as the file holds them (strips and fans unrolled to a list), never
// re-meshed. Malformed faces are skipped with a warning in the StepFile.

#include <string>
#include <vector>

#include "QELTStepFile.h"

namespace qelt_step {

struct TessellatedColour {
  bool set = false;
  double red = 0.0, green = 0.0, blue = 0.0;  // 0..1 as the file gives them
};

struct TessellatedFace {
  long long id = 0;
  std::string name;
  std::vector<float> points;   // x, y, z per point
  std::vector<float> normals;  // x, y, z per point, or empty when the file gives none per point
  std::vector<int> triangles;  // 0-based point numbers, three per triangle, as oriented in the file
  TessellatedColour colour;    // its own, else its shell's or solid's
};

// A shell or solid with its faces; loose faces (in no shell) form one group
// with id 0.
struct TessellatedGroup {
  long long id = 0;
  std::string name;
  std::vector<TessellatedFace> faces;
};

// Reads every tessellated face of the file, grouped by the shell or solid
// that holds it. Faces that only the presentation uses (filled glyphs of
// annotations are COMPLEX_TRIANGULATED_SURFACE_SETs inside tessellated
// geometric sets) are not geometry and are left out.
std::vector<TessellatedGroup> DecodeTessellatedGeometry(StepFile& file);

// Reads one tessellated face or surface set of simple form by itself, as
// DecodeTessellatedGeometry reads the faces it groups (annotations' filled
// glyphs are such sets); false, with a warning, when it is malformed.
bool DecodeTessellatedFace(StepFile& file, long long id, TessellatedFace& face);

// Metres per unit of the file's first length unit (an SI_UNIT with its
// prefix, or a conversion-based inch, foot, yard or mile); 0 when it has none
// of these. For files whose geometry Open CASCADE does not transfer, which
// therefore gives no unit.
double FileLengthUnitMetres(StepFile& file);

}  // namespace qelt_step

#endif  // QELT_STEP_TESSELLATION_H
