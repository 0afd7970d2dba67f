#ifndef QELT_TOLERANCE_H
#define QELT_TOLERANCE_H

#include <cmath>

// Tolerant comparisons. The tolerance is always passed explicitly.
namespace Gk_Func {

inline bool equal(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }
inline bool equal(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }
// a <= b, or a equals b within the tolerance.
inline bool lesseq(double a, double b, double tolerance) { return a <= b || equal(a, b, tolerance); }

}  // namespace Gk_Func

namespace Gk_Def {

// The toolkit's global tolerance for attribute and camera values.
constexpr double FuzzReal = 1.0e-6;

}  // namespace Gk_Def

#endif  // QELT_TOLERANCE_H
